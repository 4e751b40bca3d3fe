#include "lib/startup.h"

#include <png.h>
#include <pthread.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>


namespace vintra {
namespace {

constexpr std::size_t kContextStackBytes = 8 * 1024 * 1024;

struct PngSource {
  std::span<const std::uint8_t> bytes;
  std::size_t position = 0;
  char error[256] = {};
};

void read_from_memory(png_structp png, png_bytep out, png_size_t length) {
  auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
  if (length > source->bytes.size() - source->position) png_error(png, "Read error: unexpected end of data");
  std::memcpy(out, source->bytes.data() + source->position, length);
  source->position += length;
}

void remember_error(png_structp png, png_const_charp message) {
  auto* source = static_cast<PngSource*>(png_get_error_ptr(png));
  std::snprintf(source->error, sizeof source->error, "%s", message);
  png_longjmp(png, 1);
}

void ignore_warning(png_structp, png_const_charp) {}

struct ContextJob {
  const EmbeddedData* data;
  std::optional<AppContext> context;
};

void* build_context_thread(void* argument) {
  auto* job = static_cast<ContextJob*>(argument);
  try {
    job->context = build_app_context(*job->data);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "application context thread failed: %s\n", failure.what());
  } catch (...) {
    std::fprintf(stderr, "application context thread failed\n");
  }
  return nullptr;
}

}  // namespace

std::variant<DecodedIcon, std::string> decode_brand_icon(std::span<const std::uint8_t> png_bytes) {
  PngSource source{png_bytes};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, remember_error, ignore_warning);
  if (png == nullptr) return std::string("Unable to create PNG decoder");
  png_infop info = png_create_info_struct(png);
  DecodedIcon icon;
  std::vector<png_bytep> rows;
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return std::string(source.error[0] ? source.error : "Unable to decode PNG");
  }
  png_set_read_fn(png, &source, read_from_memory);
  png_read_info(png, info);
  png_uint_32 width = png_get_image_width(png, info);
  png_uint_32 height = png_get_image_height(png, info);
  int color_type = png_get_color_type(png, info);
  int bit_depth = png_get_bit_depth(png, info);
  if (color_type != PNG_COLOR_TYPE_RGBA || bit_depth != 8) {
    png_destroy_read_struct(&png, &info, nullptr);
    return std::string("Brand icon must be 8-bit RGBA");
  }
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  icon.width = width;
  icon.height = height;
  icon.rgba.resize(static_cast<std::size_t>(width) * height * 4);
  rows.resize(height);
  for (png_uint_32 y = 0; y < height; ++y) rows[y] = icon.rgba.data() + static_cast<std::size_t>(y) * width * 4;
  png_read_image(png, rows.data());
  png_destroy_read_struct(&png, &info, nullptr);
  return icon;
}

AppContext build_app_context(const EmbeddedData& data) {
  AppContext context;
  std::string_view manifest(reinterpret_cast<const char*>(data.manifest.data()), data.manifest.size());
  context.front_end = EmbeddedFrontEnd::from_manifest(manifest, data.blob);
  context.grants = window_grants();
  return context;
}

void fail_start_up(const std::string& message, const std::string& detail) {
  if (detail.empty()) {
    std::fprintf(stderr, "%s\n", message.c_str());
  } else {
    std::fprintf(stderr, "%s: %s\n", message.c_str(), detail.c_str());
  }
  std::fflush(stdout);
  std::fflush(stderr);
  // Worker threads may still hold the runtime; no destructor should race them.
  std::_Exit(101);
}

int run(int argc, char** argv, const EmbeddedData& data, const Program& program, DesktopHost& host) {
  ContextJob job{&data, std::nullopt};
  pthread_attr_t attributes;
  pthread_t thread;
  if (pthread_attr_init(&attributes) != 0 || pthread_attr_setstacksize(&attributes, kContextStackBytes) != 0 ||
      pthread_create(&thread, &attributes, build_context_thread, &job) != 0) {
    fail_start_up("unable to create thread with 8MiB stack");
  }
  pthread_attr_destroy(&attributes);
  pthread_join(thread, nullptr);
  if (!job.context) fail_start_up("the generated application context panicked during its creation");
  AppContext context = std::move(*job.context);

  auto icon = decode_brand_icon(data.brand_icon_png);
  if (auto* error = std::get_if<std::string>(&icon)) fail_start_up("Unable to decode vintra icon", *error);
  context.default_icon = std::move(std::get<DecodedIcon>(icon));

  if (auto error = host.prepare(argc, argv)) fail_start_up("Unable to start vintra", *error);
  std::shared_ptr<AppState> state = program.make_state(argc, argv);

  auto outcome = host.run(std::move(context), program.commands, *state);
  if (auto* error = std::get_if<std::string>(&outcome)) fail_start_up("Unable to start vintra", *error);
  int status = std::get<int>(outcome);
  std::fflush(stdout);
  std::fflush(stderr);
  // Detached command tasks may still be running; leave without tearing down their state under them.
  std::_Exit(status);
}

}  // namespace vintra
