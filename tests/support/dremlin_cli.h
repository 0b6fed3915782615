#pragma once
// dremlin-cli run through the shell, the way a person types the command,
// for the command tests.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/support/outside_programs.h"

namespace tavrin::test {

struct CliRun {
  int status = -1;
  std::string output;  // stdout and stderr together
};

// `args` as typed after the program's name; paths in it go through Quote.
inline CliRun RunCli(const std::string& args) {
  const std::string command = std::string(TAVRIN_BIN_DIR) + "/dremlin-cli " + args + " 2>&1";
  CliRun run;
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  std::array<char, 256> chunk;
  while (std::fgets(chunk.data(), static_cast<int>(chunk.size()), pipe) != nullptr) {
    run.output += chunk.data();
  }
  const int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

inline std::string Quote(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

// A command test with a fresh folder of its own in dir_.
class CliFolderTest : public ::testing::Test {
 protected:
  const TempFolder folder_;
  const std::filesystem::path dir_ = folder_.path();
};

}  // namespace tavrin::test
