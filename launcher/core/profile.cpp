#include "launcher/core/profile.h"

#include "common/small_file.h"

namespace tavrin {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Names compare without regard to ASCII letter case; other bytes must match.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

bool IsQuote(char c) { return c == '"' || c == '\''; }

std::string ValueOf(std::string_view raw) {
  // The value is a C string to the Windows reader, so a NUL ends it.
  raw = raw.substr(0, raw.find('\0'));
  raw = Trim(raw);
  if (raw.size() >= 2 && IsQuote(raw.front()) && raw.back() == raw.front()) {
    raw = raw.substr(1, raw.size() - 2);
  }
  return std::string(raw.substr(0, kMaxProfileValueBytes));
}

// What one line of a profile is, by the rules the reader and the writer share.
struct Line {
  enum class Kind { kNothing, kSection, kKey };
  Kind kind = Kind::kNothing;
  std::string_view name;   // the section's or the key's name, trimmed
  std::string_view value;  // a key's raw text after the first '='
};

// `line` without its LF.
Line ClassifyLine(std::string_view line) {
  line = Trim(line);
  if (line.empty() || line.front() == ';') return {};
  if (line.front() == '[') {
    // A '[' without its ']' is no header; the line is read as a key line.
    if (const std::size_t close = line.find(']'); close != std::string_view::npos) {
      return {Line::Kind::kSection, Trim(line.substr(1, close - 1)), {}};
    }
  }
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) return {};
  return {Line::Kind::kKey, Trim(line.substr(0, equals)), line.substr(equals + 1)};
}

// Walks `text` line by line; `visit(line, line_end)` gets each line without
// its LF and the LF ("" on a last line without one). The byte-order mark is
// not part of the first line.
template <typename Visit>
void ForEachLine(std::string_view text, Visit&& visit) {
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    const bool has_end = end != std::string_view::npos;
    text.remove_prefix(has_end ? end + 1 : text.size());
    if (!visit(line, has_end ? std::string_view("\n") : std::string_view())) return;
  }
}

bool HasLineBreakOrNul(std::string_view text) {
  return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// Whether "key=value" in "[section]" reads back as exactly these texts.
bool Writable(std::string_view section, std::string_view key, std::string_view value) {
  if (HasLineBreakOrNul(section) || HasLineBreakOrNul(key) || HasLineBreakOrNul(value))
    return false;
  if (section != Trim(section) || section.find(']') != std::string_view::npos) return false;
  if (key != Trim(key) || key.find('=') != std::string_view::npos) return false;
  if (key.starts_with(';')) return false;
  // "[key=value" is a key line only while no ']' makes it a header.
  if (key.starts_with('[') &&
      (key.find(']') != std::string_view::npos || value.find(']') != std::string_view::npos)) {
    return false;
  }
  if (value != Trim(value) || value.size() > kMaxProfileValueBytes) return false;
  return !(value.size() >= 2 && IsQuote(value.front()) && value.back() == value.front());
}

}  // namespace

std::string ReadProfileText(std::string_view text, std::string_view section, std::string_view key) {
  bool in_section = false;
  std::string value;
  ForEachLine(text, [&](std::string_view raw, std::string_view) {
    const Line line = ClassifyLine(raw);
    if (line.kind == Line::Kind::kSection) {
      // Only the first section of the wanted name is searched.
      if (in_section) return false;
      in_section = SameName(line.name, section);
      return true;
    }
    if (in_section && line.kind == Line::Kind::kKey && SameName(line.name, key)) {
      value = ValueOf(line.value);
      return false;
    }
    return true;
  });
  return value;
}

std::string ReadProfileString(const std::filesystem::path& file, std::string_view section,
                              std::string_view key) {
  const std::optional<std::string> text =
      ReadSmallFile(file, {.max_bytes = static_cast<std::size_t>(kMaxProfileFileBytes)});
  return text ? ReadProfileText(*text, section, key) : std::string();
}

std::optional<std::string> SetProfileText(std::string_view text, std::string_view section,
                                          std::string_view key, std::string_view value) {
  if (!Writable(section, key, value)) return std::nullopt;
  // New lines end like the first line.
  const std::size_t first_end = text.find('\n');
  const std::string_view eol =
      first_end != std::string_view::npos && first_end > 0 && text[first_end - 1] == '\r' ? "\r\n"
                                                                                          : "\n";
  std::string key_line(key);
  key_line.append("=").append(value);

  std::string out;
  out.reserve(text.size() + key_line.size() + section.size() + 8);
  if (text.starts_with(kByteOrderMark)) out += kByteOrderMark;
  bool in_section = false;    // inside the first section of the name
  bool section_seen = false;  // that section has started
  bool written = false;       // the key's line is in `out`
  ForEachLine(text, [&](std::string_view raw, std::string_view line_end) {
    const Line line = ClassifyLine(raw);
    if (line.kind == Line::Kind::kSection) {
      if (in_section && !written) {
        out.append(key_line).append(eol);
        written = true;
      }
      in_section = !section_seen && SameName(line.name, section);
      section_seen = section_seen || in_section;
    } else if (in_section && !written && line.kind == Line::Kind::kKey &&
               SameName(line.name, key)) {
      // The line keeps its own line end, CR included.
      out.append(key_line);
      if (raw.ends_with('\r') && !line_end.empty()) out += '\r';
      out.append(line_end);
      written = true;
      return true;
    }
    out.append(raw).append(line_end);
    return true;
  });
  if (!written) {
    if (!out.empty() && !out.ends_with('\n') && out != kByteOrderMark) out.append(eol);
    if (!section_seen) out.append("[").append(section).append("]").append(eol);
    out.append(key_line).append(eol);
  }
  return out;
}

}  // namespace tavrin
