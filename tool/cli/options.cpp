/*
 * Turns the picture commands' arguments into options and operands. ParsePictureOptions walks the
 * arguments once in order, setting the upright flag, reading a crop square through ParseSquare,
 * and keeping everything else as an operand. ParseSquare splits its text at the first two commas
 * and checks each part with WholeNumber. Any refusal prints one line naming the command and
 * returns nothing.
 */
#include "tool/cli/options.h"

#include <charconv>
#include <cstdio>
#include <limits>

namespace tavrin::cli {
namespace {

// A whole number of at least `least`, and nothing else.
std::optional<int> WholeNumber(std::string_view text, int least) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // A sign, a space, a trailing character ("3x") or a value too large for int all fail here; "-1"
  // parses but falls below `least`.
  if (text.empty() || ec != std::errc() || ptr != end || value < least) return std::nullopt;
  return value;
}

}  // namespace

std::optional<Square> ParseSquare(std::string_view text) {
  const std::size_t a = text.find(',');
  if (a == std::string_view::npos) return std::nullopt;
  // The third part runs to the end, so "1,2,3,4" is refused: "3,4" stops parsing at its comma.
  // "10,20,50" gives a=2, b=5 and the square 10, 20, 50.
  const std::size_t b = text.find(',', a + 1);
  if (b == std::string_view::npos) return std::nullopt;
  const auto x = WholeNumber(text.substr(0, a), 0);
  const auto y = WholeNumber(text.substr(a + 1, b - a - 1), 0);
  const auto side = WholeNumber(text.substr(b + 1), 1);
  if (!x || !y || !side) return std::nullopt;
  return Square{*x, *y, *side};
}

std::optional<PictureOptions> ParsePictureOptions(std::string_view command, Args args,
                                                  bool takes_crop) {
  const auto complain = [&](const char* what, std::string_view arg) {
    std::fprintf(stderr, "dremlin-cli: %.*s: %s '%.*s'\n", static_cast<int>(command.size()),
                 command.data(), what, static_cast<int>(arg.size()), arg.data());
  };
  PictureOptions options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (arg == "--upright") {
      options.upright = true;
    } else if (takes_crop && (arg == "--crop" || arg.starts_with("--crop="))) {
      std::string_view value;
      if (arg == "--crop") {
        if (i + 1 == args.size()) {
          complain("--crop needs a square X,Y,SIDE after", arg);
          return std::nullopt;
        }
        // The next argument is taken as the square even when it looks like an option.
        value = args[++i];
      } else {
        value = arg.substr(7);
      }
      // A later --crop replaces an earlier one; "--crop=" alone yields an empty value, which has
      // no comma and is refused.
      options.crop = ParseSquare(value);
      if (!options.crop) {
        complain(
            "the square is X,Y,SIDE in whole pixels (X and Y at least 0, SIDE at least 1), not",
            value);
        return std::nullopt;
      }
    } else if (arg.size() > 1 && arg.starts_with("--")) {
      complain("unknown option", arg);
      return std::nullopt;
    } else {
      options.operands.push_back(arg);
    }
  }
  // How many operands there must be is left to each command.
  return options;
}

}  // namespace tavrin::cli
