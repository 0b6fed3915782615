#include "launcher/core/name_record.h"

#include "common/atomic_write.h"
#include "common/small_file.h"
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
  // Missing, or not a file that can be read (a folder, say).
  const std::optional<std::string> text = ReadSmallFile(
      folder / PathFromUtf8(kNameFileName), {.max_bytes = kMaxLineBytes, .cut_at_limit = true});
  if (!text) return std::nullopt;

  // The first line ends at CR or LF, whichever comes first.
  const std::string line = text->substr(0, text->find_first_of("\r\n"));
  if (line.empty()) return std::string(kDefaultBaseName);
  return line.substr(0, line.find('='));
}

}  // namespace tavrin
