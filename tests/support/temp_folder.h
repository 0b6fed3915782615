#pragma once
// A fresh, empty folder for one test, removed with everything in it when the
// test ends, and whole-file reads and writes for the tests' fixtures.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavrin::test {

class TempFolder {
 public:
  TempFolder();
  // A folder below `parent` instead of the system's temporary folder.
  explicit TempFolder(const std::filesystem::path& parent);
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // `name` is UTF-8.
  std::filesystem::path operator/(std::string_view name) const;

  // Writes `bytes` to the file `name` in this folder.
  void Write(std::string_view name, std::string_view bytes) const;
  // The whole content of `name`, or "<missing>" when it does not exist.
  std::string Read(std::string_view name) const;
  // The names of the entries, sorted.
  std::string Listing() const;

 private:
  std::filesystem::path path_;
};

// Replaces the file at `path` with `bytes`.
void WriteFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);
void WriteFile(const std::filesystem::path& path, std::string_view bytes);
// The whole file, empty when it cannot be read.
std::vector<std::uint8_t> ReadFile(const std::filesystem::path& path);
std::string FileText(const std::filesystem::path& path);

inline std::vector<std::uint8_t> AsBytes(std::string_view text) {
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

}  // namespace tavrin::test
