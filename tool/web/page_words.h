#pragma once
// What the page says in its message line, in the tool's language. The
// window itself says nothing when a picture is refused; the page names the
// reason, since a person on a phone cannot tell a refused picture from a
// plain one.

#include <string>
#include <string_view>

#include "tool/picture/picture.h"

namespace tavrin::web {

// The notice 按钮1 shows before its picker, as the window's information box.
std::string_view NoticeWords();
// A picture stopped the core (memory it could not get); the page has
// started it afresh and refused the picture.
std::string_view StoppedWords();

// Why a pane shows no picture for a file: a refused decode, a file the page
// could not read, a file beyond the largest the tool reads.
std::string RefusedWords(DecodeError why);
std::string UnreadWords(bool too_large);

// A picture opened: on the canvas (the badge buttons come next) and in the
// resize pane (said when it plays). An empty name is a pasted picture.
std::string CanvasOpenedWords(std::string_view name);
std::string BoxOpenedWords(std::string_view name, bool animated);

}  // namespace tavrin::web
