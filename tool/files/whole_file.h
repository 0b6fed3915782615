#pragma once
// Whole files in and out: picture bytes come in with ReadWholeFile and
// snapshots go out with WriteWholeFile.

#include <filesystem>
#include <string>
#include <string_view>

#include "picture/picture.h"

namespace tavrin {

// A path given as UTF-8 text (the dialogs' file names), in the form the
// file system wants.
std::filesystem::path PathFromUtf8(std::string_view utf8);

// The whole content of a regular file. Gives empty bytes for an empty path
// (without touching the disk), a file that cannot be opened, anything that
// is not a regular file, an empty file, a file above limits::kMaxInputBytes
// and any read error. A file that shrinks while it is read gives the bytes
// that arrived.
Bytes ReadWholeFile(const std::filesystem::path& path);

// Stores `bytes` as the file `path`, replacing it in one step: the bytes go
// to a new file in the same folder, reach the disk, and only then take the
// target's name. So either the new content is complete under that name or
// an existing file stays exactly as it was; no half-written file is ever
// left behind. A replaced file keeps its permission bits, and a symbolic
// link is written through. Empty bytes give an empty file.
//
// Gives false for an empty path (nothing is touched) and on any failure;
// `error`, when given, then receives the reason in a few words.
bool WriteWholeFile(const std::filesystem::path& path, ByteView bytes);
bool WriteWholeFile(const std::filesystem::path& path, ByteView bytes, std::string* error);

}  // namespace tavrin
