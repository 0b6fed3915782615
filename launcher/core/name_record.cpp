#include "launcher/core/name_record.h"

#include <fstream>

#include "common/atomic_write.h"
#include "launcher/core/launcher_paths.h"

namespace tavrin {
namespace {

// A file name is far shorter; a longer first line is cut here.
constexpr std::size_t kMaxLineBytes = 4096;

}  // namespace

bool WriteNameRecord(const std::filesystem::path& folder, std::string_view own_name) {
  // Through the atomic write: a link planted at name.ini is replaced, and
  // whatever it points to stays as it was.
  std::string record(own_name);
  record += "\r\n";
  return WriteFileAtomically(folder / PathFromUtf8(kNameFileName), record, {.mode = 0644});
}

std::optional<std::string> ReadBaseName(const std::filesystem::path& folder) {
  std::ifstream in(folder / PathFromUtf8(kNameFileName), std::ios::binary);
  if (!in) return std::nullopt;

  // The first line ends at CR or LF, whichever comes first.
  std::string line;
  char c = 0;
  while (line.size() < kMaxLineBytes && in.get(c) && c != '\r' && c != '\n') line += c;
  if (in.bad()) return std::nullopt;  // opened, but not readable (a folder, say)

  if (line.empty()) return std::string(kDefaultBaseName);
  return line.substr(0, line.find('='));
}

}  // namespace tavrin
