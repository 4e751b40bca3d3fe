#include "png_export/png_export.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <vector>

#include "io/default_file_name.h"
#include "io/export_file.h"
#include "app_state.h"
#include "lib/args.h"
#include "lib/services.h"

namespace vintra {
namespace {

// What the libpng callbacks share with the encoder. libpng reports a failure
// by longjmp, so the callbacks record what went wrong here and the encoder
// returns it as a value once libpng has unwound to its setjmp.
struct EncodeTarget {
  const PngWriter* write;
  char error[256];
};

void on_png_error(png_structp png, png_const_charp message) {
  auto* target = static_cast<EncodeTarget*>(png_get_error_ptr(png));
  std::snprintf(target->error, sizeof target->error, "%s", message ? message : "PNG encoding failed");
  png_longjmp(png, 1);
}

void on_png_warning(png_structp, png_const_charp) {}

// Whether the writer took the bytes. Any exception ends here, so that no
// handler is still live when libpng leaves by longjmp.
bool hand_on(const PngWriter& write, std::string_view bytes) noexcept {
  try {
    return write(bytes);
  } catch (...) {
    return false;
  }
}

void on_png_write(png_structp png, png_bytep data, png_size_t length) {
  auto* target = static_cast<EncodeTarget*>(png_get_io_ptr(png));
  if (!hand_on(*target->write, std::string_view(reinterpret_cast<const char*>(data), length))) {
    png_error(png, kPngOutputFailed);
  }
}

void on_png_flush(png_structp) {}

// Kept free of objects with destructors: libpng leaves it by longjmp.
bool encode_rows(png_structp png, png_infop info, uint32_t width, uint32_t height, const uint8_t* rgba) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // Level 6 with adaptive filters: near the smallest files at a fraction of
  // the time level 9 takes on large sheets.
  png_set_compression_level(png, 6);
  png_write_info(png, info);
  const size_t stride = size_t{width} * 4;
  for (uint32_t y = 0; y < height; ++y) png_write_row(png, rgba + stride * y);
  png_write_end(png, info);
  return true;
}

}  // namespace

bool is_exportable_rgba(uint32_t width, uint32_t height, size_t rgba_length) {
  if (width < 1 || width > kMaxPngExportSide || height < 1 || height > kMaxPngExportSide) return false;
  const uint64_t pixels = uint64_t{width} * height;
  return pixels <= kMaxPngExportPixels && rgba_length == pixels * 4;
}

Result<void> encode_png_rgba_to(uint32_t width, uint32_t height, std::span<const uint8_t> rgba,
                                const PngWriter& write) {
  if (!is_exportable_rgba(width, height, rgba.size())) return fail("Invalid RGBA buffer");
  EncodeTarget target{&write, {}};
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &target, on_png_error, on_png_warning);
  if (png == nullptr) return fail("PNG encoding failed");
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return fail("PNG encoding failed");
  }
  png_set_write_fn(png, &target, on_png_write, on_png_flush);
  const bool done = encode_rows(png, info, width, height, rgba.data());
  png_destroy_write_struct(&png, &info);
  if (!done) return fail(target.error);
  return {};
}

Result<std::string> encode_png_rgba(uint32_t width, uint32_t height, std::span<const uint8_t> rgba) {
  std::string out;
  out.reserve(rgba.size() / 4 + 1024);
  auto encoded = encode_png_rgba_to(width, height, rgba, [&out](std::string_view bytes) {
    out.append(bytes);
    return true;
  });
  if (!encoded) return std::move(encoded).failure();
  return out;
}

Reply run_export_png(Request& request, CommandContext& context) {
  ArgReader args(request, "export_png");
  auto name = args.text("name");
  if (!name) return Reply::failure(name.error());
  auto width = args.u32("width");
  if (!width) return Reply::failure(width.error());
  auto height = args.u32("height");
  if (!height) return Reply::failure(height.error());
  auto rgba = args.bytes("rgba");
  if (!rgba) return Reply::failure(rgba.error());
  // The request is read; its ~100 MB of JSON need not outlive the dialog.
  request.body = std::string();

  if (!is_exportable_rgba(*width, *height, rgba->size())) return Reply::failure("Invalid RGBA buffer");
  static const std::vector<FileFilter> filters = {{"PNG", {"png"}}};
  return save_export(context, request.window_label, filters, default_file_name(*name) + ".png",
                     [&] { return encode_png_rgba(*width, *height, *rgba); });
}

void add_png_export_commands(CommandTable& table) { table.add(Command::ExportPng, run_export_png); }

}  // namespace vintra
