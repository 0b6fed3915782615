#pragma once
// What the C interface keeps between calls, shared by its two halves: the
// shipped calls (web_api.cpp) and those only tests call (web_api_testing.cpp).

#include "tool/picture/picture.h"
#include "tool/web/web_core.h"

namespace tavrin::web {

// Leaves `bytes` as the result; 0, or -1 when they are empty.
int GiveResult(Bytes bytes);
void ClearResult();
// The bytes the page handed in; empty for a null pointer.
ByteView ViewOf(const std::uint8_t* bytes, std::size_t size);
// The page's picture box.
WebBox& PageBox();

}  // namespace tavrin::web
