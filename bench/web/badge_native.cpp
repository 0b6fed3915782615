// bench-web-badge FILE ROUNDS: the page's badge call (dremlin_badge of the C
// interface, the same source the page runs) in this process, natively;
// prints each round's milliseconds, one per line. The page's benchmark
// runs the same call in Chromium and compares.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tool/files/whole_file.h"
#include "tool/web/web_api_testing.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: bench-web-badge FILE ROUNDS\n", stderr);
    return 2;
  }
  tavrin::ReadFailure why;
  const tavrin::Bytes bytes = tavrin::ReadWholeFile(tavrin::PathFromUtf8(argv[1]), &why);
  if (bytes.empty()) {
    std::fprintf(stderr, "bench-web-badge: cannot read %s\n", argv[1]);
    return 2;
  }
  const int rounds = std::atoi(argv[2]);
  for (int i = 0; i < rounds; ++i) {
    const auto start = std::chrono::steady_clock::now();
    const int code = dremlin_badge(bytes.data(), bytes.size(), "phone");
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    if (code != 0 || dremlin_result_size() != 30054) {
      std::fputs("bench-web-badge: the badge failed\n", stderr);
      return 1;
    }
    std::printf("%.3f\n", took.count());
  }
  return 0;
}
