#pragma once
// Outside programs the decoder tests compare with, and the naming of table rows.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/temp_folder.h"
#include "tool/picture/picture.h"

namespace tavrin::test {

// Names the rows of a TEST_P table by their `name` field.
struct RowName {
  template <class Row>
  std::string operator()(const ::testing::TestParamInfo<Row>& row) const {
    return row.param.name;
  }
};

inline bool HaveProgram(const std::string& name) {
  return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

// ImageMagick's reading of `file` as 8-bit blue, green, red rows from the
// top; empty when it refuses the file.
inline Bytes ImageMagickBgr(const std::filesystem::path& file) {
  const auto out = file.string() + ".rgb";
  const std::string command =
      "convert '" + file.string() + "' -depth 8 'rgb:" + out + "' >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) return {};
  Bytes rgb = ReadFile(out);
  for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) std::swap(rgb[i], rgb[i + 2]);
  return rgb;
}

}  // namespace tavrin::test
