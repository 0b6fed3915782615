#pragma once
// Calls that only the page's tests and its benchmark make: built into the
// testing module (dremlin-testing.js) and the native benchmark, never into
// the module the site ships.

#include <cstddef>
#include <cstdint>

#include "tool/web/web_api.h"

extern "C" {

// The header of a picture: result "FORMAT WIDTH x HEIGHT" (JPEG 4000 x
// 3000), as dremlin-cli info tells it. Returns the DecodeError as a number.
DREMLIN_EXPORT int dremlin_info(const std::uint8_t* bytes, std::size_t size);

// Stateless, as dremlin-cli does it: a canvas started as the window starts
// it, `bytes` as its background picture, the comma-separated badges
// (phone, red-diamond, member, svip) applied in order; result the
// 30,054-byte snapshot. Returns 0 also when the picture does not decode (the
// window then shows what the canvas shows), -1 for an unknown badge.
DREMLIN_EXPORT int dremlin_badge(const std::uint8_t* bytes, std::size_t size, const char* names);
// What the resize pane saves for `bytes` straight after opening them (a
// GIF's first composed image): result the snapshot. Returns the DecodeError
// as a number when the bytes show no picture (the snapshot is then the
// plain background).
DREMLIN_EXPORT int dremlin_resize(const std::uint8_t* bytes, std::size_t size);

// The player on a clock the caller reads (milliseconds): Start when the
// picture is first shown; Advance shows the image due at now_ms (late
// images are skipped) and returns 1 when the picture changed; NextDue is
// when the next image is due.
DREMLIN_EXPORT void dremlin_box_play_start(double now_ms);
DREMLIN_EXPORT int dremlin_box_advance(double now_ms);
DREMLIN_EXPORT double dremlin_box_next_due_ms();

// The images of the box's GIF as the player shows them one after another
// without skipping: result the 100 x 100 snapshots' pixels (rows from the
// top, blue, green, red) of `count` images from the current one on, each
// followed by its delay in milliseconds as 4 little-endian bytes.
DREMLIN_EXPORT int dremlin_box_frames(int count);

}  // extern "C"
