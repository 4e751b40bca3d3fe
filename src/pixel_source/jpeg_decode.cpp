#include "pixel_source/jpeg_decode.h"

// jpeglib.h needs size_t and FILE declared before it.
#include <cstddef>
#include <cstdio>

#include <jerror.h>
#include <jpeglib.h>

#include <csetjmp>
#include <cstring>
#include <span>

#include "pixel_source/exif_orientation.h"

namespace vintra {
namespace {

// libjpeg reports a fatal error by calling `error_exit`, which must not
// return. We leave by longjmp back into the stage that called libjpeg; the
// stages below therefore hold no object with a destructor.
struct JpegErrors {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  int code = 0;
  // Set when we stop the decoder ourselves: the file passes a limit of ours
  // that libjpeg knows nothing of.
  bool over_limit = false;
};

void on_error_exit(j_common_ptr info) {
  auto* errors = reinterpret_cast<JpegErrors*>(info->err);
  errors->code = info->err->msg_code;
  std::longjmp(errors->jump, 1);
}

// Stops the decoder at the first scan past the limit. libjpeg reads a file
// of several scans to its end inside jpeg_start_decompress, calling the
// monitor before each step (a marker, a row of blocks) with input_scan_number
// counting the scans met so far, so no row of that scan is decoded. No scan
// is read where the monitor is not called: we never ask for the buffered-image
// mode, whose jpeg_start_output reads on, and a file of one scan that goes on
// with another fails in jpeg_finish_decompress.
void on_progress(j_common_ptr info) {
  if (reinterpret_cast<j_decompress_ptr>(info)->input_scan_number <= kMaxPixelSourceJpegScans) return;
  auto* errors = reinterpret_cast<JpegErrors*>(info->err);
  errors->over_limit = true;
  std::longjmp(errors->jump, 1);
}

// Warnings (a truncated file, a corrupt stretch of data) are not failures:
// the decoder fills in what is missing, as image viewers do.
void on_output_message(j_common_ptr) {}

// What the header tells before any pixel is decoded.
struct HeaderFacts {
  uint32_t width = 0;
  uint32_t height = 0;
  bool cmyk = false;
  // Bytes the whole-image coefficient buffer takes (files with several scans).
  uint64_t buffer_bytes = 0;
  int orientation = 1;
};

int orientation_of(const jpeg_decompress_struct& info) {
  static constexpr char kExif[] = {'E', 'x', 'i', 'f', 0, 0};
  for (jpeg_saved_marker_ptr marker = info.marker_list; marker != nullptr; marker = marker->next) {
    if (marker->marker != JPEG_APP0 + 1 || marker->data_length < sizeof kExif) continue;
    if (std::memcmp(marker->data, kExif, sizeof kExif) != 0) continue;
    return exif_orientation(std::span<const uint8_t>(marker->data + sizeof kExif, marker->data_length - sizeof kExif));
  }
  return 1;
}

uint64_t round_up(uint64_t value, uint64_t step) { return (value + step - 1) / step * step; }

bool read_header(jpeg_decompress_struct* info, JpegErrors* errors, const uint8_t* data, size_t size,
                 HeaderFacts* facts) {
  if (setjmp(errors->jump)) return false;
  jpeg_create_decompress(info);
  jpeg_mem_src(info, data, static_cast<unsigned long>(size));
  jpeg_save_markers(info, JPEG_APP0 + 1, 0xFFFF);
  jpeg_read_header(info, TRUE);
  facts->width = info->image_width;
  facts->height = info->image_height;
  facts->cmyk = info->jpeg_color_space == JCS_CMYK || info->jpeg_color_space == JCS_YCCK;
  facts->orientation = orientation_of(*info);
  if (jpeg_has_multiple_scans(info)) {
    // Progressive and multi-scan files keep every coefficient of the image
    // until the last scan: one 64-coefficient block of 16-bit values per
    // 8x8 block of each component, rounded up to whole sampling units.
    for (int c = 0; c < info->num_components; ++c) {
      const jpeg_component_info& component = info->comp_info[c];
      facts->buffer_bytes += round_up(component.width_in_blocks, component.h_samp_factor) *
                             round_up(component.height_in_blocks, component.v_samp_factor) * sizeof(JBLOCK);
    }
  }
  return true;
}

bool decode_rows(jpeg_decompress_struct* info, JpegErrors* errors, bool cmyk, uint8_t* out) {
  if (setjmp(errors->jump)) return false;
  info->out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
  info->mem->max_memory_to_use = static_cast<long>(kMaxPixelSourceDecoderMemory);
  jpeg_start_decompress(info);
  const size_t stride = size_t{info->output_width} * 4;
  while (info->output_scanline < info->output_height) {
    JSAMPROW row = out + stride * info->output_scanline;
    jpeg_read_scanlines(info, &row, 1);
  }
  jpeg_finish_decompress(info);
  return true;
}

bool is_limit_error(int code) {
  return code == JERR_OUT_OF_MEMORY || code == JERR_NO_BACKING_STORE || code == JERR_IMAGE_TOO_BIG ||
         code == JERR_WIDTH_OVERFLOW || code == JERR_EMPTY_IMAGE;
}

// Adobe's CMYK files store ink inverted (255 is no ink), which is how every
// CMYK JPEG in circulation is written; red = (1 - cyan) x (1 - black) then
// reads straight off the stored values.
void cmyk_to_rgba(std::span<uint8_t> pixels) {
  for (size_t i = 0; i + 3 < pixels.size(); i += 4) {
    const unsigned k = pixels[i + 3];
    for (size_t c = 0; c < 3; ++c) pixels[i + c] = static_cast<uint8_t>((pixels[i + c] * k + 127) / 255);
    pixels[i + 3] = 255;
  }
}

class Decompressor {
 public:
  Decompressor() {
    info_.err = jpeg_std_error(&errors_.manager);
    errors_.manager.error_exit = on_error_exit;
    errors_.manager.output_message = on_output_message;
    progress_.progress_monitor = on_progress;
  }
  ~Decompressor() {
    if (created_) jpeg_destroy_decompress(&info_);
  }
  Decompressor(const Decompressor&) = delete;
  Decompressor& operator=(const Decompressor&) = delete;

  Result<HeaderFacts> header(std::string_view bytes) {
    HeaderFacts facts;
    created_ = true;  // jpeg_create_decompress cannot fail once it starts
    if (!read_header(&info_, &errors_, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &facts)) {
      return failure();
    }
    // Only once libjpeg's object exists: jpeg_create_decompress clears it.
    info_.progress = &progress_;
    return facts;
  }

  Result<void> decode(bool cmyk, uint8_t* out) {
    if (!decode_rows(&info_, &errors_, cmyk, out)) return failure();
    return {};
  }

 private:
  Failure failure() const {
    return fail(errors_.over_limit || is_limit_error(errors_.code) ? kPixelSourceLimit : kPixelSourceInvalid);
  }

  jpeg_decompress_struct info_{};
  JpegErrors errors_{};
  jpeg_progress_mgr progress_{};
  bool created_ = false;
};

}  // namespace

Result<DecodedSource> decode_jpeg_source(std::string_view bytes) {
  Decompressor decompressor;
  auto facts = decompressor.header(bytes);
  if (!facts) return std::move(facts).failure();
  const uint64_t pixels = uint64_t{facts->width} * facts->height;
  if (facts->width < 1 || facts->height < 1 || facts->width > kMaxPixelSourceSide ||
      facts->height > kMaxPixelSourceSide || pixels > kMaxPixelSourcePixels ||
      facts->buffer_bytes > kMaxPixelSourceDecoderMemory) {
    return fail(kPixelSourceLimit);
  }
  DecodedSource decoded;
  decoded.orientation = facts->orientation;
  decoded.image.width = facts->width;
  decoded.image.height = facts->height;
  decoded.image.rgba.resize(pixels * 4);
  if (auto done = decompressor.decode(facts->cmyk, decoded.image.rgba.data()); !done) return std::move(done).failure();
  if (facts->cmyk) cmyk_to_rgba(decoded.image.rgba);
  return decoded;
}

}  // namespace vintra
