/*
 * Hands out the tool's built-in artwork as byte views over constant arrays defined elsewhere, and
 * maps the command line's overlay names to the four badge overlays. Each view points straight at
 * its namespace-scope array, so it stays valid for the whole run.
 */
#include "tool/assets/assets.h"

#include <cstddef>
#include <cstdint>

// The arrays come from the files of this folder, generated at build time.
namespace tavrin::embedded {
// Declares each array together with its length, so each view below takes its size from the symbol
// of the same name.
#define TAVRIN_EMBEDDED(symbol)       \
  extern const std::uint8_t symbol[]; \
  extern const std::size_t symbol##_size;
TAVRIN_EMBEDDED(phone_png)
TAVRIN_EMBEDDED(red_diamond_png)
TAVRIN_EMBEDDED(member_png)
TAVRIN_EMBEDDED(svip_png)
TAVRIN_EMBEDDED(sample_portrait_jpg)
TAVRIN_EMBEDDED(sample_box_bmp)
TAVRIN_EMBEDDED(window_ico)
#undef TAVRIN_EMBEDDED
}  // namespace tavrin::embedded

namespace tavrin {

ByteView PhoneOverlay() { return {embedded::phone_png, embedded::phone_png_size}; }
ByteView RedDiamondOverlay() { return {embedded::red_diamond_png, embedded::red_diamond_png_size}; }
ByteView MemberOverlay() { return {embedded::member_png, embedded::member_png_size}; }
ByteView SvipOverlay() { return {embedded::svip_png, embedded::svip_png_size}; }
ByteView SamplePortrait() {
  return {embedded::sample_portrait_jpg, embedded::sample_portrait_jpg_size};
}
ByteView SampleBox() { return {embedded::sample_box_bmp, embedded::sample_box_bmp_size}; }
ByteView WindowIcon() { return {embedded::window_ico, embedded::window_ico_size}; }

// Matching is exact and case-sensitive, so any other name, the empty one included, gives nullopt.
std::optional<ByteView> OverlayByName(std::string_view name) {
  if (name == "phone") return PhoneOverlay();
  if (name == "red-diamond") return RedDiamondOverlay();
  if (name == "member") return MemberOverlay();
  if (name == "svip") return SvipOverlay();
  return std::nullopt;
}

}  // namespace tavrin
