#include "image_import/png_decode.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vintra {
namespace {

// libpng leaves its callbacks and the stage functions below by longjmp, so
// everything it can see is plain data: no object with a destructor may be
// alive in a frame it unwinds.
constexpr size_t kHeaderBytes = 24;  // signature, IHDR length and type, width, height
constexpr size_t kBlockHeader = 16;  // size record in front of each libpng allocation; keeps 16-byte alignment
constexpr uint8_t kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
// Compressed bytes read at a time to finish checking a chunk past the last row.
constexpr size_t kCheckBlock = 16384;

uint32_t be32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

// Follows the chunks in the bytes handed to libpng and keeps the CRC of the
// image-data chunk under way. libpng checks each chunk it reads to the end;
// the decoding stops in the middle of the one where the last row ends, which
// only this can check.
struct ChunkTrail {
  enum class Part { Length, Type, Data, Check };
  uint32_t signature_left = sizeof kSignature;
  Part part = Part::Length;
  uint8_t field[4];
  uint32_t field_length = 0;
  uint32_t data_left = 0;
  bool image_data = false;
  uLong crc = 0;
  bool damaged = false;  // an image-data chunk whose CRC did not match

  // Whether the image-data chunk under way still has bytes to come.
  bool inside_image_data() const { return image_data && (part == Part::Data || part == Part::Check); }
  // Bytes of the chunk under way still to come, its CRC included.
  uint64_t left_in_chunk() const { return part == Part::Data ? uint64_t{data_left} + 4 : 4 - field_length; }

  // Collects a four-byte field; true once it is whole.
  bool collect(const uint8_t*& bytes, size_t& count) {
    const size_t n = std::min<size_t>(count, 4 - field_length);
    std::memcpy(field + field_length, bytes, n);
    field_length += static_cast<uint32_t>(n);
    bytes += n;
    count -= n;
    if (field_length < 4) return false;
    field_length = 0;
    return true;
  }

  void follow(const uint8_t* bytes, size_t count) {
    while (count > 0) {
      if (signature_left > 0) {
        const size_t n = std::min<size_t>(count, signature_left);
        signature_left -= static_cast<uint32_t>(n);
        bytes += n;
        count -= n;
        continue;
      }
      switch (part) {
        case Part::Length:
          if (collect(bytes, count)) {
            data_left = be32(field);
            part = Part::Type;
          }
          break;
        case Part::Type:
          if (collect(bytes, count)) {
            image_data = std::memcmp(field, "IDAT", 4) == 0;
            if (image_data) crc = crc32(crc32(0, Z_NULL, 0), field, 4);
            part = data_left > 0 ? Part::Data : Part::Check;
          }
          break;
        case Part::Data: {
          const size_t n = std::min<size_t>(count, data_left);
          if (image_data) crc = crc32_z(crc, bytes, n);
          data_left -= static_cast<uint32_t>(n);
          bytes += n;
          count -= n;
          if (data_left == 0) part = Part::Check;
          break;
        }
        case Part::Check:
          if (collect(bytes, count)) {
            if (image_data && be32(field) != static_cast<uint32_t>(crc)) damaged = true;
            part = Part::Length;
          }
          break;
      }
    }
  }
};

struct DecodeState {
  PngByteSource* source;
  uint8_t head[kHeaderBytes];
  size_t head_length;  // bytes of `head` read ahead from the source
  size_t head_given;   // bytes of `head` handed to libpng so far
  size_t memory_limit;
  size_t memory_used;
  bool memory_exhausted;
  // Rows of image data still to come; once none is left, the image-data
  // chunk under way is read to its end and checked, and nothing more.
  size_t rows_left;
  ChunkTrail chunks;
  bool finished;  // every row decoded and every image-data chunk they use whole
  char message[256];
};

DecodeState* state_of_mem(png_structp png) { return static_cast<DecodeState*>(png_get_mem_ptr(png)); }

png_voidp on_malloc(png_structp png, png_alloc_size_t size) {
  DecodeState* state = state_of_mem(png);
  if (size > state->memory_limit - state->memory_used) {
    state->memory_exhausted = true;
    return nullptr;
  }
  auto* block = static_cast<unsigned char*>(std::malloc(size + kBlockHeader));
  if (block == nullptr) return nullptr;
  std::memcpy(block, &size, sizeof size);
  state->memory_used += size;
  return block + kBlockHeader;
}

void on_free(png_structp png, png_voidp pointer) {
  if (pointer == nullptr) return;
  auto* block = static_cast<unsigned char*>(pointer) - kBlockHeader;
  png_alloc_size_t size = 0;
  std::memcpy(&size, block, sizeof size);
  state_of_mem(png)->memory_used -= size;
  std::free(block);
}

void on_error(png_structp png, png_const_charp message) {
  auto* state = static_cast<DecodeState*>(png_get_error_ptr(png));
  if (message != state->message) {
    std::snprintf(state->message, sizeof state->message, "%s", message ? message : "PNG decoding failed");
  }
  png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

// The source's next bytes. No exception may pass through libpng's frames,
// so one from the source ends here as a failed read.
long read_source(DecodeState* state, uint8_t* into, size_t size) noexcept {
  try {
    return state->source->read(into, size);
  } catch (...) {
    return -1;
  }
}

// Copies the source's failure text, before libpng is asked to unwind.
void record_source_failure(DecodeState* state) noexcept {
  const char* fallback = "PNG data could not be read";
  try {
    const std::string text = state->source->failure_text();
    std::snprintf(state->message, sizeof state->message, "%s", text.empty() ? fallback : text.c_str());
  } catch (...) {
    std::snprintf(state->message, sizeof state->message, "%s", fallback);
  }
}

// Fills `into` with the next bytes, the ones read ahead first, and follows
// their chunks; the end of the data or a failed read is a decoder error.
void take(png_structp png, DecodeState* state, uint8_t* into, size_t length) {
  size_t filled = 0;
  if (state->head_given < state->head_length) {
    filled = std::min(length, state->head_length - state->head_given);
    std::memcpy(into, state->head + state->head_given, filled);
    state->head_given += filled;
  }
  while (filled < length) {
    const long n = read_source(state, into + filled, length - filled);
    if (n < 0) {
      record_source_failure(state);
      png_error(png, state->message);
    }
    if (n == 0) png_error(png, "PNG data ends too early");
    filled += static_cast<size_t>(n);
  }
  state->chunks.follow(into, length);
}

// Once every row is decoded: reads the rest of the image-data chunk under
// way, compressed bytes and CRC, without inflating any of it, and fails as
// libpng does when the CRC does not match. Nothing after it is read.
void finish_image_data(png_structp png, DecodeState* state) {
  uint8_t block[kCheckBlock];
  while (state->chunks.inside_image_data()) {
    take(png, state, block, static_cast<size_t>(std::min<uint64_t>(sizeof block, state->chunks.left_in_chunk())));
  }
  if (state->chunks.damaged) png_error(png, "IDAT: CRC error");
  state->finished = true;
}

void on_read(png_structp png, png_bytep data, size_t length) {
  auto* state = static_cast<DecodeState*>(png_get_io_ptr(png));
  // libpng goes on to inflate the compressed stream to its end after the last
  // row, and a small image's stream may go on for gigabytes; no pixel depends
  // on it, so the decoding ends here (read_rows takes this as success).
  if (state->rows_left == 0) {
    finish_image_data(png, state);
    png_longjmp(png, 1);
  }
  take(png, state, data, length);
}

// The size an IHDR at the front declares; nothing when the front is not a
// PNG header (libpng then says what is wrong with it).
std::optional<PngSize> declared_size(const DecodeState& state) {
  if (state.head_length < kHeaderBytes) return std::nullopt;
  if (std::memcmp(state.head, kSignature, sizeof kSignature) != 0) return std::nullopt;
  if (std::memcmp(state.head + 12, "IHDR", 4) != 0) return std::nullopt;
  return PngSize{be32(state.head + 16), be32(state.head + 20)};
}

bool within_limits(PngSize size, const PngLimits& limits) {
  if (size.width == 0 || size.height == 0) return false;
  if (uint64_t{size.width} * size.height > limits.max_pixels) return false;
  // A caller that knows the size exactly (a strip of many frames side by
  // side) may need one side far longer than a free-standing image's.
  if (limits.exact_size) return size.width == limits.exact_size->width && size.height == limits.exact_size->height;
  return size.width <= limits.max_side && size.height <= limits.max_side;
}

struct Header {
  png_uint_32 width;
  png_uint_32 height;
  int bit_depth;
  int colour_type;
  int interlace;
  bool animated;
  // The eXIf chunk's data, owned by libpng's info structure.
  const png_byte* exif;
  size_t exif_length;
};

// Reads every chunk before the image data. Only tRNS (and PLTE, which libpng
// always reads) can change the pixels; acTL is kept to be recognised and eXIf
// to be handed back.
bool read_header(png_structp png, png_infop info, Header* header) {
  if (setjmp(png_jmpbuf(png))) return false;
  static const png_byte kKeptChunks[] = {'a', 'c', 'T', 'L', '\0', 'e', 'X', 'I', 'f', '\0'};
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_ALWAYS, kKeptChunks, 2);
  // The caller's limits are tested on the header, so libpng's own may be wide.
  png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
  png_read_info(png, info);
  png_get_IHDR(png, info, &header->width, &header->height, &header->bit_depth, &header->colour_type,
               &header->interlace, nullptr, nullptr);
  png_unknown_chunkp chunks = nullptr;
  const int count = png_get_unknown_chunks(png, info, &chunks);
  header->animated = false;
  header->exif = nullptr;
  header->exif_length = 0;
  for (int i = 0; i < count; ++i) {
    if (std::memcmp(chunks[i].name, "acTL", 4) == 0) header->animated = true;
    if (std::memcmp(chunks[i].name, "eXIf", 4) == 0 && header->exif == nullptr) {
      header->exif = chunks[i].data;
      header->exif_length = chunks[i].size;
    }
  }
  return true;
}

// libpng calls a user transform once for every row it decodes, after its own
// transforms and before the row is written out.
void count_decoded_row(png_structp png, png_row_infop, png_bytep) {
  --static_cast<DecodeState*>(png_get_io_ptr(png))->rows_left;
}

// The rows that carry image data: every row, or with Adam7 the rows of each
// pass that has any pixel.
size_t data_rows(const Header& header) {
  if (header.interlace == PNG_INTERLACE_NONE) return header.height;
  size_t rows = 0;
  for (int pass = 0; pass < 7; ++pass) {
    if (PNG_PASS_COLS(header.width, pass) != 0) rows += PNG_PASS_ROWS(header.height, pass);
  }
  return rows;
}

// Asks libpng for 8-bit RGBA whatever the file holds, and answers the row
// size it will deliver.
bool prepare_rgba(png_structp png, png_infop info, const Header* header, size_t* row_bytes) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_read_user_transform_fn(png, count_decoded_row);
  if (header->colour_type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (png_get_valid(png, info, PNG_INFO_tRNS) != 0) png_set_tRNS_to_alpha(png);
  if (header->colour_type == PNG_COLOR_TYPE_GRAY && header->bit_depth < 8) png_set_expand_gray_1_2_4_to_8(png);
  // libpng matches a 16-bit transparency key before it drops the low byte.
  if (header->bit_depth == 16) png_set_strip_16(png);
  if ((header->colour_type & PNG_COLOR_MASK_COLOR) == 0) png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_color_type(png, info) != PNG_COLOR_TYPE_RGB_ALPHA || png_get_bit_depth(png, info) != 8) {
    *row_bytes = 0;
  } else {
    *row_bytes = png_get_rowbytes(png, info);
  }
  return true;
}

// Succeeds when every row was written and the image data they came from
// checked, even if libpng was stopped after that.
bool read_rows(png_structp png, png_bytepp rows) {
  auto* state = static_cast<DecodeState*>(png_get_io_ptr(png));
  if (setjmp(png_jmpbuf(png))) return state->finished;
  png_read_image(png, rows);
  finish_image_data(png, state);
  return true;
}

PngDecode failed(PngFault fault, std::string text) { return PngDecode{std::nullopt, {fault, std::move(text)}, {}}; }

}  // namespace

long PngMemorySource::read(uint8_t* into, size_t size) {
  const size_t n = std::min(size, bytes_.size() - at_);
  // An empty span may hold no pointer at all, which memcpy must never be given.
  if (n == 0) return 0;
  std::memcpy(into, bytes_.data() + at_, n);
  at_ += n;
  return static_cast<long>(n);
}

PngDecode decode_png(PngByteSource& source, const PngLimits& limits) {
  DecodeState state{};
  state.source = &source;
  state.memory_limit = limits.decoder_memory;
  state.rows_left = SIZE_MAX;

  // The header is read ahead and tested before libpng sees a byte, so a size
  // out of the caller's limits is refused before any decoding.
  while (state.head_length < kHeaderBytes) {
    const long n = read_source(&state, state.head + state.head_length, kHeaderBytes - state.head_length);
    if (n < 0) {
      record_source_failure(&state);
      return failed(PngFault::Malformed, state.message);
    }
    if (n == 0) break;
    state.head_length += static_cast<size_t>(n);
  }
  if (auto size = declared_size(state); size && !within_limits(*size, limits)) {
    return failed(PngFault::Limit, "PNG image exceeds the size limits");
  }

  png_structp png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, &state, on_error, on_warning, &state, on_malloc,
                                             on_free);
  if (png == nullptr) return failed(PngFault::DecoderLimit, "PNG decoder could not start");
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return failed(PngFault::DecoderLimit, "PNG decoder could not start");
  }
  png_set_read_fn(png, &state, on_read);

  auto decoder_failure = [&]() {
    png_destroy_read_struct(&png, &info, nullptr);
    if (state.memory_exhausted) return failed(PngFault::DecoderLimit, "PNG decoder memory limit exceeded");
    return failed(PngFault::Malformed, state.message);
  };

  Header header{};
  if (!read_header(png, info, &header)) return decoder_failure();
  if (!within_limits({header.width, header.height}, limits)) {
    png_destroy_read_struct(&png, &info, nullptr);
    return failed(PngFault::Limit, "PNG image exceeds the size limits");
  }
  if (header.animated) {
    png_destroy_read_struct(&png, &info, nullptr);
    return failed(PngFault::Animated, "Animated PNG images are not supported");
  }
  if (limits.rgba8_only && (header.colour_type != PNG_COLOR_TYPE_RGB_ALPHA || header.bit_depth != 8)) {
    png_destroy_read_struct(&png, &info, nullptr);
    return failed(PngFault::Malformed, "PNG image is not 8-bit RGBA");
  }

  size_t row_bytes = 0;
  if (!prepare_rgba(png, info, &header, &row_bytes)) return decoder_failure();
  const size_t stride = size_t{header.width} * 4;
  if (row_bytes != stride) {
    png_destroy_read_struct(&png, &info, nullptr);
    return failed(PngFault::Malformed, "Unsupported PNG colour type");
  }

  RgbaPixels image{header.width, header.height, std::vector<uint8_t>(stride * header.height)};
  std::vector<png_bytep> rows(header.height);
  for (size_t y = 0; y < header.height; ++y) rows[y] = image.rgba.data() + y * stride;
  state.rows_left = data_rows(header);
  if (!read_rows(png, rows.data())) return decoder_failure();
  std::vector<uint8_t> exif(header.exif, header.exif + header.exif_length);
  png_destroy_read_struct(&png, &info, nullptr);
  return PngDecode{std::move(image), {}, std::move(exif)};
}

Result<DecodedImage> decode_png_rgba(PngByteSource& source, std::string name, std::optional<PngSize> expected) {
  PngLimits limits;
  limits.max_side = kMaxImportSide;
  limits.max_pixels = kMaxImportPixels;
  limits.exact_size = expected;
  PngDecode decoded = decode_png(source, limits);
  if (!decoded.ok()) {
    const PngFault fault = decoded.error.fault;
    if (fault == PngFault::Limit || fault == PngFault::Animated) return fail("PNG_IMPORT_LIMIT");
    return fail(std::move(decoded.error.text));
  }
  RgbaPixels& pixels = *decoded.image;
  return DecodedImage{std::move(name), pixels.width, pixels.height, std::move(pixels.rgba)};
}

}  // namespace vintra
