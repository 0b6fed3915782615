#pragma once
// Files for the window's tests: a folder of the test's own and whole-file
// reads and writes. Paths are strings, the way the dialogs hand them over.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/files/temp_folder.h"
#include "tool/picture/picture.h"

namespace tavrin::testing {

// The files tests' folder, handing out paths as strings.
class TempFolder : public test::TempFolder {
 public:
  std::string operator/(const std::string& name) const { return (path() / name).string(); }
};

inline void PutFile(const std::string& path, ByteView bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline Bytes FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace tavrin::testing
