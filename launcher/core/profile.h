#pragma once
// Reads one value from an INI profile, the way the launcher's version files
// are read, and rewrites one value by the same rules.
//
//   [section]          section and key names match without regard to letter
//   key = "value"      case (ASCII); the value is the text after the first
//                      '=', blanks trimmed, one pair of matching ' or "
//                      quotation marks removed; at most 999 bytes are kept.
//
// A missing file, section or key reads as the empty text. Odd input is read
// like the Windows profile reader reads it:
//   - blanks are space, tab, CR, vertical tab and form feed;
//   - a line whose first non-blank character is ';' is a comment;
//   - a line without '=' (and not a section header) holds no key;
//   - key lines before the first section header belong to no section;
//   - when a section name or a key repeats, the first one counts: only the
//     first section of a name is searched, and its first line with the key;
//   - a section header is '[' name ']' with the name's blanks trimmed;
//   - lines end at LF; a CR before it counts as a blank;
//   - a NUL byte ends the value; a UTF-8 byte-order mark at the start is skipped.
// Texts are bytes in the system's narrow encoding (UTF-8 here), handed
// through unchanged.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tavrin {

// Most bytes of a value that a read gives back.
inline constexpr std::size_t kMaxProfileValueBytes = 999;

// Largest profile file that is read; a larger one reads as missing.
inline constexpr std::uintmax_t kMaxProfileFileBytes = std::uintmax_t{16} << 20;

std::string ReadProfileText(std::string_view text, std::string_view section, std::string_view key);

std::string ReadProfileString(const std::filesystem::path& file, std::string_view section,
                              std::string_view key);

// `text` with `key` of `section` set to `value`: the line that the reader
// takes the value from becomes "key=value"; without one, that line goes at
// the end of the section, and a missing section is added at the end of the
// text. Every other byte stays as it is; a new line ends like the text's
// first line (CR LF or LF).
//
// The key must not hold '=', CR, LF or NUL, nor start with ';' (nor with '['
// where the line would hold a ']'), and the value must be one line (no CR,
// LF or NUL) without blanks or quotation marks around it, so that the
// reader gives back exactly `value`; text that cannot be written so gives
// nothing.
std::optional<std::string> SetProfileText(std::string_view text, std::string_view section,
                                          std::string_view key, std::string_view value);

}  // namespace tavrin
