#pragma once
// Whole files in and out: picture bytes come in with ReadWholeFile and
// snapshots go out with WriteWholeFile.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "common/utf8_path.h"
#include "tool/picture/picture.h"

namespace tavrin {

// Why ReadWholeFile gave no bytes.
struct ReadFailure {
  enum class Kind {
    kNone,        // the bytes are the file's content
    kMissing,     // no such file, or an empty path
    kNotRegular,  // a folder, a FIFO, a device: never read, never waited on
    kEmpty,       // a regular file of no bytes
    kTooLarge,    // above limits::kMaxInputBytes
    kUnreadable,  // the file cannot be opened or read
  };
  Kind kind = Kind::kNone;
  int error_number = 0;
  // A few English words for dremlin-cli's stderr ("the file is empty").
  std::string Text() const;
};

// The whole content of a regular file. Gives empty bytes for an empty path
// (without touching the disk), a file that cannot be opened, anything that
// is not a regular file, an empty file, a file above limits::kMaxInputBytes
// and any read error; `why`, when given, then receives the reason. A file
// that shrinks while it is read gives the bytes that arrived.
Bytes ReadWholeFile(const std::filesystem::path& path, ReadFailure* why = nullptr);

// Why a write failed, in the terms the person is told (window_texts.h
// words them); every system's file layer names them from its own codes.
enum class WriteReason : std::uint8_t {
  kOther,
  kNoName,  // an empty path
  kNoPermission,
  kReadOnly,  // a disk or file system that takes no writes
  kDiskFull,
  kQuota,     // the user's share of the disk is used up
  kTooLarge,  // larger than the file system or the process may make a file
  kNoFolder,  // a folder on the way is missing or is no folder
  kIsFolder,  // the name is a folder's
  kNoReader,  // a pipe that nobody reads, a device that is not there
  kNameTooLong,
  kBusy,  // another program holds the file, or runs it
  kDiskError,
};

// The reason an errno value gives.
WriteReason WriteReasonFromErrno(int error_number);
// The reason an error code of the system's own file calls gives: errno on
// POSIX systems, GetLastError's code on Windows (whole_file_posix.cpp and
// whole_file_win32.cpp each define it).
WriteReason WriteReasonFromSystemError(std::uint32_t code);

// Why a write failed: the step in a few English words (for developers and
// dremlin-cli's stderr), the system's error number, and the reason from
// which the window words its own message.
struct WriteFailure {
  std::string step;
  int error_number = 0;
  // Set by the file layer where the system's own code says more than an
  // error number can (Windows); otherwise the error number's reason.
  std::optional<WriteReason> reason = std::nullopt;
  WriteReason Reason() const { return reason ? *reason : WriteReasonFromErrno(error_number); }
  // "step: system message".
  std::string Text() const;
};

// Stores `bytes` as the file `path`. Where it can, it replaces the file in
// one step: the bytes go to a new file in the same folder (unnamed until it
// is complete, where the system allows), reach the disk, and only then take
// the target's name, so either the new content is complete under that name
// or the old file stays exactly as it was. A replaced file keeps its
// permission bits, owner and group, and a symbolic link is written through.
//
// Where replacing would change what the name stands for, the existing file
// is written in place instead (opened, written, cut to length and flushed,
// each step checked), so the save still happens: a file with other hard
// links, a file whose owner or group the new file could not be given, and a
// writable file in a folder where no new file can be made. The space is
// reserved before the first byte is written, so a full disk leaves the old
// content as it was. A device or a FIFO is written into and never replaced
// by a file; a folder or a FIFO without a reader is refused. Empty bytes give
// an empty file.
//
// Gives false for an empty path (nothing is touched) and on any failure;
// `error` or `failure`, when given, then receives the reason.
[[nodiscard]] bool WriteWholeFile(const std::filesystem::path& path, ByteView bytes);
[[nodiscard]] bool WriteWholeFile(const std::filesystem::path& path, ByteView bytes,
                                  std::string* error);
[[nodiscard]] bool WriteWholeFile(const std::filesystem::path& path, ByteView bytes,
                                  WriteFailure* failure);

}  // namespace tavrin
