// dremlin-cli on Windows: the arguments come from the UTF-16 command line
// (the narrow argv is in the ANSI code page, which cannot spell every file
// name), and the output is the same bytes as elsewhere: UTF-8, "\n" line
// ends, no text-mode translation.

#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cstdio>

#include "common/utf8_path.h"
#include "tool/cli/commands.h"

namespace tavrin::cli {

std::vector<std::string> PrepareProcess(int argc, char** argv) {
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  // A console shows the UTF-8 bytes as text; redirected output is untouched.
  SetConsoleOutputCP(CP_UTF8);

  std::vector<std::string> arguments;
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide == nullptr) {
    // Not expected; the narrow arguments are better than none.
    for (int i = 1; i < argc; ++i) arguments.emplace_back(argv[i]);
    return arguments;
  }
  for (int i = 1; i < count; ++i) arguments.push_back(Utf8FromWide(wide[i]));
  LocalFree(wide);
  return arguments;
}

}  // namespace tavrin::cli
