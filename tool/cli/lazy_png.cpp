// dremlin-cli loads libpng when it first reads a PNG, not when it starts.
// Most runs never meet one (the badge overlays come decoded with the
// program), and loading libpng with the zlib and libm it brings took a
// good part of a command's few milliseconds. Each libpng function the
// decoder calls is defined here with its own prototype from png.h; the
// first call looks the real one up in the library.

#include <dlfcn.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* kLibrary = "libpng16.so.16";

// The library, loaded on the first call; null when it cannot be loaded.
void* Library() {
  static void* const handle = ::dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
  return handle;
}

// The real function `name`. Only png_create_read_struct can run without the
// library (it then fails as on a failed allocation); every other function
// needs a read structure, so the library is there.
template <typename Function>
Function Resolve(const char* name) {
  void* lib = Library();
  void* symbol = lib != nullptr ? ::dlsym(lib, name) : nullptr;
  if (symbol == nullptr) {
    std::fprintf(stderr, "dremlin-cli: cannot find %s in %s\n", name, kLibrary);
    std::abort();
  }
  Function function;
  static_assert(sizeof function == sizeof symbol);
  std::memcpy(&function, &symbol, sizeof function);
  return function;
}

}  // namespace

// The real function, looked up once.
#define TAVRIN_REAL(name) \
  static const auto real = Resolve<decltype(&name)>(#name)

extern "C" {

png_structp png_create_read_struct(png_const_charp user_png_ver, png_voidp error_ptr,
                                   png_error_ptr error_fn, png_error_ptr warn_fn) {
  if (Library() == nullptr) return nullptr;
  TAVRIN_REAL(png_create_read_struct);
  return real(user_png_ver, error_ptr, error_fn, warn_fn);
}

void png_destroy_read_struct(png_structpp png_ptr_ptr, png_infopp info_ptr_ptr,
                             png_infopp end_info_ptr_ptr) {
  if (Library() == nullptr) return;  // nothing was made
  TAVRIN_REAL(png_destroy_read_struct);
  real(png_ptr_ptr, info_ptr_ptr, end_info_ptr_ptr);
}

png_infop png_create_info_struct(png_const_structrp png_ptr) {
  TAVRIN_REAL(png_create_info_struct);
  return real(png_ptr);
}

jmp_buf* png_set_longjmp_fn(png_structrp png_ptr, png_longjmp_ptr longjmp_fn, size_t jmp_buf_size) {
  TAVRIN_REAL(png_set_longjmp_fn);
  return real(png_ptr, longjmp_fn, jmp_buf_size);
}

void png_longjmp(png_const_structrp png_ptr, int val) {
  TAVRIN_REAL(png_longjmp);
  real(png_ptr, val);
  std::abort();  // never reached: libpng's png_longjmp does not return
}

void png_error(png_const_structrp png_ptr, png_const_charp error_message) {
  TAVRIN_REAL(png_error);
  real(png_ptr, error_message);
  std::abort();  // never reached: png_error does not return
}

png_voidp png_get_io_ptr(png_const_structrp png_ptr) {
  TAVRIN_REAL(png_get_io_ptr);
  return real(png_ptr);
}

void png_set_read_fn(png_structrp png_ptr, png_voidp io_ptr, png_rw_ptr read_data_fn) {
  TAVRIN_REAL(png_set_read_fn);
  real(png_ptr, io_ptr, read_data_fn);
}

void png_set_user_limits(png_structrp png_ptr, png_uint_32 user_width_max, png_uint_32 user_height_max) {
  TAVRIN_REAL(png_set_user_limits);
  real(png_ptr, user_width_max, user_height_max);
}

void png_set_chunk_malloc_max(png_structrp png_ptr, png_alloc_size_t user_chunk_cache_max) {
  TAVRIN_REAL(png_set_chunk_malloc_max);
  real(png_ptr, user_chunk_cache_max);
}

void png_set_keep_unknown_chunks(png_structrp png_ptr, int keep, png_const_bytep chunk_list,
                                 int num_chunks) {
  TAVRIN_REAL(png_set_keep_unknown_chunks);
  real(png_ptr, keep, chunk_list, num_chunks);
}

void png_read_info(png_structrp png_ptr, png_inforp info_ptr) {
  TAVRIN_REAL(png_read_info);
  real(png_ptr, info_ptr);
}

void png_read_update_info(png_structrp png_ptr, png_inforp info_ptr) {
  TAVRIN_REAL(png_read_update_info);
  real(png_ptr, info_ptr);
}

void png_read_image(png_structrp png_ptr, png_bytepp image) {
  TAVRIN_REAL(png_read_image);
  real(png_ptr, image);
}

png_uint_32 png_get_image_width(png_const_structrp png_ptr, png_const_inforp info_ptr) {
  TAVRIN_REAL(png_get_image_width);
  return real(png_ptr, info_ptr);
}

png_uint_32 png_get_image_height(png_const_structrp png_ptr, png_const_inforp info_ptr) {
  TAVRIN_REAL(png_get_image_height);
  return real(png_ptr, info_ptr);
}

png_byte png_get_bit_depth(png_const_structrp png_ptr, png_const_inforp info_ptr) {
  TAVRIN_REAL(png_get_bit_depth);
  return real(png_ptr, info_ptr);
}

png_byte png_get_color_type(png_const_structrp png_ptr, png_const_inforp info_ptr) {
  TAVRIN_REAL(png_get_color_type);
  return real(png_ptr, info_ptr);
}

size_t png_get_rowbytes(png_const_structrp png_ptr, png_const_inforp info_ptr) {
  TAVRIN_REAL(png_get_rowbytes);
  return real(png_ptr, info_ptr);
}

void png_set_expand_gray_1_2_4_to_8(png_structrp png_ptr) {
  TAVRIN_REAL(png_set_expand_gray_1_2_4_to_8);
  real(png_ptr);
}

void png_set_palette_to_rgb(png_structrp png_ptr) {
  TAVRIN_REAL(png_set_palette_to_rgb);
  real(png_ptr);
}

void png_set_gray_to_rgb(png_structrp png_ptr) {
  TAVRIN_REAL(png_set_gray_to_rgb);
  real(png_ptr);
}

void png_set_strip_16(png_structrp png_ptr) {
  TAVRIN_REAL(png_set_strip_16);
  real(png_ptr);
}

void png_set_filler(png_structrp png_ptr, png_uint_32 filler, int flags) {
  TAVRIN_REAL(png_set_filler);
  real(png_ptr, filler, flags);
}

int png_set_interlace_handling(png_structrp png_ptr) {
  TAVRIN_REAL(png_set_interlace_handling);
  return real(png_ptr);
}

}  // extern "C"
