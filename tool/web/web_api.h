#pragma once
// The page's way into the core: a small C interface, bytes in, pixels,
// snapshots and the words to show out. The page's worker calls it through
// the module's exports and passes on what it gives; the page itself knows
// no decode error, no snapshot layout and no overlay.
//
// Each call that makes bytes leaves them as the result (dremlin_result,
// dremlin_result_size), valid until the next call that makes bytes.
//
// A function is exported from the module where it is declared, with
// DREMLIN_EXPORT; the module exports nothing else. What only the tests and
// the benchmark call is declared in web_api_testing.h and is not built into
// the shipped module.

#include <cstddef>
#include <cstdint>

#if defined(__EMSCRIPTEN__)
#include <emscripten/em_macros.h>
#define DREMLIN_EXPORT EMSCRIPTEN_KEEPALIVE
#else
#define DREMLIN_EXPORT
#endif

extern "C" {

// Memory for the bytes the page hands in.
DREMLIN_EXPORT std::uint8_t* dremlin_alloc(std::size_t size);
DREMLIN_EXPORT void dremlin_free(std::uint8_t* bytes);

DREMLIN_EXPORT const std::uint8_t* dremlin_result();
DREMLIN_EXPORT std::size_t dremlin_result_size();

// The largest file the tool reads: a larger one is not read at all.
DREMLIN_EXPORT std::size_t dremlin_largest_file();
// Words the page shows without asking the core at that moment, as UTF-8
// results: the notice 按钮1 shows before its picker, and what the page says
// when a picture stopped the core (the page then starts it afresh).
DREMLIN_EXPORT int dremlin_notice_words();
DREMLIN_EXPORT int dremlin_stopped_words();

// The page's badge canvas, kept between calls as the window keeps it.
// Start: a fresh canvas seeded over the sample portrait.
DREMLIN_EXPORT void dremlin_canvas_start();
// 按钮1 with the file `name` (UTF-8; empty for a pasted picture): its bytes
// become the background picture, whatever they are. Null `bytes`: the page
// could not read the file of `size` bytes (or did not, beyond
// dremlin_largest_file()); the canvas then takes empty bytes, as the window
// does for a file it cannot read. Returns 1 when the picture is refused,
// else 0; the result is the words to show (why it was refused).
DREMLIN_EXPORT int dremlin_canvas_open(const std::uint8_t* bytes, std::size_t size,
                                       const char* name);
// A badge button by its control's name: 按钮3, 按钮4, 按钮5 or 按钮6.
// Returns -1 for another name.
DREMLIN_EXPORT int dremlin_canvas_badge(const char* button);
// The canvas snapshot (the 30,054-byte BMP that 保存图片 saves) as the result.
DREMLIN_EXPORT int dremlin_canvas_snapshot();

// The page's picture box, kept between calls. Open is 按钮8, as
// dremlin_canvas_open is 按钮1; the box shows only its background when the
// picture is refused.
DREMLIN_EXPORT int dremlin_box_open(const std::uint8_t* bytes, std::size_t size, const char* name);
// Back to the sample box picture the pane starts with.
DREMLIN_EXPORT void dremlin_box_start();
// 1 when the box plays an animation.
DREMLIN_EXPORT int dremlin_box_animated();
// The box's snapshot of what it shows now (30,054-byte BMP) as the result.
DREMLIN_EXPORT int dremlin_box_snapshot();
// What the box shows of its picture, upright: the whole picture stretched
// (side 0), the largest centred square (side -1), or the square of `side`
// pixels at x, y of the upright picture. Returns -1, and the box as it
// was, for a square not inside the picture or a box with no picture. A
// picture opened after a square shows its own largest centred square.
DREMLIN_EXPORT int dremlin_box_show(int x, int y, int side);
// The box's picture and square as the result, in words for the page:
// "WIDTH,HEIGHT,X,Y,SIDE" of the upright picture and the square shown
// (SIDE 0: the whole picture; WIDTH 0: no picture).
DREMLIN_EXPORT int dremlin_box_shape();
// The upright picture averaged to fit a max_side square, its sides' ratio
// kept, to choose a square on: the result is its width and height (2
// bytes each, little-endian), then its pixels as dremlin_pixels_of_snapshot
// gives them. Returns -1 without a picture.
DREMLIN_EXPORT int dremlin_box_preview(int max_side);
// Playing, through the box's animation loop on its own steady clock: how
// many milliseconds until the loop wants waking (-1: nothing plays), and
// the wake, which returns 1 when the box shows another image.
DREMLIN_EXPORT double dremlin_box_wait_ms();
DREMLIN_EXPORT int dremlin_box_wake();

// What a snapshot (a 100 x 100 24-bit BMP as the calls above make) shows,
// as the pixels a page draws: rows from the top, red, green, blue and an
// opaque alpha byte. Returns -1 for bytes that are no such snapshot.
DREMLIN_EXPORT int dremlin_pixels_of_snapshot(const std::uint8_t* bmp, std::size_t size);
// The same snapshot as PNG: the same pixels, 8-bit red, green, blue.
DREMLIN_EXPORT int dremlin_png_of_snapshot(const std::uint8_t* bmp, std::size_t size);

}  // extern "C"
