// The INI reader and writer on arbitrary bytes. An input that starts with
// '@' names the wanted section and key on its first line ("@section:key");
// any other input is asked for [update] new, the value the update check
// reads. Whatever the text, a value the writer sets is what the reader then
// reads.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "launcher/core/profile.h"

namespace {

void CheckValue(const std::string& value) {
  // A value is cut at 999 bytes and never carries the NUL that ends it.
  if (value.size() > tavrin::kMaxProfileValueBytes) std::abort();
  if (value.find('\0') != std::string::npos) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::string_view section = "update";
  std::string_view key = "new";
  std::string_view text = input;
  if (input.starts_with('@')) {
    const std::size_t line_end = input.find('\n');
    const std::string_view query =
        input.substr(1, line_end == std::string_view::npos ? std::string_view::npos : line_end - 1);
    const std::size_t colon = query.find(':');
    section = query.substr(0, colon);
    key = colon == std::string_view::npos ? std::string_view() : query.substr(colon + 1);
    text = line_end == std::string_view::npos ? std::string_view() : input.substr(line_end + 1);
  }
  CheckValue(tavrin::ReadProfileText(text, section, key));
  CheckValue(tavrin::ReadProfileText(text, "server", "site"));
  if (const std::optional<std::string> written =
          tavrin::SetProfileText(text, section, key, "9.9")) {
    if (tavrin::ReadProfileText(*written, section, key) != "9.9") std::abort();
  }
  return 0;
}
