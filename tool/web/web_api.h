#pragma once
// The page's way into the core: a small C interface, bytes in, picture or
// snapshot out. The page's worker calls it through the module's exports;
// the test under node calls it the same way.
//
// Each call that makes bytes leaves them as the result (dremlin_result,
// dremlin_result_size), valid until the next call that makes bytes. Calls
// return 0 when they did what was asked, else a DecodeError (picture.h) as
// a number, or -1 for arguments that make no sense.

#include <cstddef>
#include <cstdint>

extern "C" {

// Memory for the bytes the page hands in.
std::uint8_t* dremlin_alloc(std::size_t size);
void dremlin_free(std::uint8_t* bytes);

const std::uint8_t* dremlin_result();
std::size_t dremlin_result_size();

// The header of a picture: result "FORMAT WIDTH x HEIGHT" (JPEG 4000 x
// 3000), as dremlin-cli info tells it.
int dremlin_info(const std::uint8_t* bytes, std::size_t size);

// Stateless, as dremlin-cli does it: a canvas started as the window starts
// it, `bytes` as its background picture, the comma-separated badges
// (phone, red-diamond, member, svip) applied in order; result the
// 30,054-byte snapshot. Returns 0 also when the picture does not decode (the
// window then shows what the canvas shows), -1 for an unknown badge.
int dremlin_badge(const std::uint8_t* bytes, std::size_t size, const char* names);
// What the resize pane saves for `bytes` straight after opening them (a
// GIF's first composed image): result the snapshot. Returns the reason when
// the bytes show no picture (the snapshot is then the plain background).
int dremlin_resize(const std::uint8_t* bytes, std::size_t size);

// The page's badge canvas, kept between calls as the window keeps it.
// Start: a fresh canvas seeded over the sample portrait.
void dremlin_canvas_start();
// 按钮1: the new background picture; returns why DecodePicture refuses it
// (0: it decodes). The canvas takes the bytes whatever the answer.
int dremlin_canvas_set_pic(const std::uint8_t* bytes, std::size_t size);
// A badge button, by the overlay's number: 0 phone (按钮3), 1 red diamond
// (按钮4), 2 member (按钮5), 3 SVIP (按钮6).
int dremlin_canvas_badge(int overlay);
// The canvas snapshot (30,054-byte BMP) as the result.
int dremlin_canvas_snapshot();

// The page's picture box, kept between calls. Open returns why the bytes
// show no picture (0: they do); the box shows its background then.
int dremlin_box_open(const std::uint8_t* bytes, std::size_t size);
// Back to the sample box picture the pane starts with.
void dremlin_box_start();
// 1 when the box plays an animation.
int dremlin_box_animated();
// The box's snapshot of what it shows now (30,054-byte BMP) as the result.
int dremlin_box_snapshot();
// Playing, through the box's animation loop on its own steady clock: how
// many milliseconds until the loop wants waking (-1: nothing plays), and
// the wake, which returns 1 when the box shows another image.
double dremlin_box_wait_ms();
int dremlin_box_wake();
// The player on a clock the caller reads (milliseconds): Start when the
// picture is first shown; Advance shows the image due at now_ms (late
// images are skipped) and returns 1 when the picture changed; NextDue is
// when the next image is due.
void dremlin_box_play_start(double now_ms);
int dremlin_box_advance(double now_ms);
double dremlin_box_next_due_ms();
// The images of the box's GIF as the player shows them one after another
// without skipping: result the 100 x 100 snapshots' pixels (rows from the
// top, blue, green, red) of `count` images from the current one on, each
// followed by its delay in milliseconds as 4 little-endian bytes.
int dremlin_box_frames(int count);

// A snapshot (a 100 x 100 24-bit BMP as the calls above make) as PNG:
// the same pixels, 8-bit red, green, blue.
int dremlin_png_of_snapshot(const std::uint8_t* bmp, std::size_t size);

}  // extern "C"
