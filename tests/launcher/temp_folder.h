#pragma once
// A fresh, empty folder for one test, removed with everything in it when the
// test ends.

#include <filesystem>
#include <string>
#include <string_view>

namespace tavrin::testing {

class TempFolder {
 public:
  TempFolder();
  // A folder below `parent` instead of the system's temporary folder.
  explicit TempFolder(const std::filesystem::path& parent);
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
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

}  // namespace tavrin::testing
