#pragma once
// The options the picture commands share: --upright (a photo turned as its
// camera tag says) and, for resize, --crop X,Y,SIDE. They may stand
// anywhere among the command's other arguments.

#include <optional>
#include <string_view>
#include <vector>

#include "tool/cli/commands.h"
#include "tool/picture/square_crop.h"

namespace tavrin::cli {

struct PictureOptions {
  bool upright = false;
  std::optional<Square> crop;
  std::vector<std::string_view> operands;  // the arguments that are no option
};

// Nothing, after saying why on stderr, for an unknown option, --crop where
// the command takes none, or a square that is not three whole numbers X,Y
// (at least 0) and SIDE (at least 1).
std::optional<PictureOptions> ParsePictureOptions(std::string_view command, Args args,
                                                  bool takes_crop);

// "X,Y,SIDE" as a square; nothing for anything else.
std::optional<Square> ParseSquare(std::string_view text);

}  // namespace tavrin::cli
