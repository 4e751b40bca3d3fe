// PNG files put together chunk by chunk around a compressed stream shaped by
// hand, for the decoder's tests and benchmarks: sides no other size limit
// would let an encoder write, and image data whose compressed stream goes on
// long after the last row.
#pragma once

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

namespace vintra::testing_support {

struct ShapedPng {
  uint32_t width = 1;
  uint32_t height = 1;
  bool adam7 = false;
  // MiB of zeros the compressed stream holds after the image data, before it ends.
  uint32_t trailing_mib = 0;
  // Compressed bytes an IDAT chunk holds, as encoders split the stream; 0: one chunk.
  uint32_t idat_bytes = 0;
};

// The RGBA pixel (x, y) of every shaped PNG.
inline void shaped_pixel(uint32_t x, uint32_t y, uint8_t* rgba) {
  rgba[0] = static_cast<uint8_t>(x * 7 + y);
  rgba[1] = static_cast<uint8_t>(y * 13 + x);
  rgba[2] = static_cast<uint8_t>(x ^ y);
  rgba[3] = static_cast<uint8_t>(255 - (x + y) % 3 * 60);
}

inline std::vector<uint8_t> shaped_rgba(uint32_t width, uint32_t height) {
  std::vector<uint8_t> rgba(size_t{width} * height * 4);
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) shaped_pixel(x, y, &rgba[(size_t{y} * width + x) * 4]);
  }
  return rgba;
}

namespace shaped_png_detail {

// The rows as the encoder filters them, every row with filter "none"; with
// Adam7 pass by pass, a pass without columns holding no rows.
inline std::string filtered_rows(const ShapedPng& shape) {
  struct Pass {
    uint32_t x0, y0, dx, dy;
  };
  static constexpr Pass kAdam7[] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                    {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
  static constexpr Pass kWhole[] = {{0, 0, 1, 1}};
  std::string raw;
  uint8_t pixel[4];
  for (const Pass& pass : shape.adam7 ? std::span<const Pass>(kAdam7) : std::span<const Pass>(kWhole)) {
    if (pass.x0 >= shape.width) continue;
    for (uint32_t y = pass.y0; y < shape.height; y += pass.dy) {
      raw += '\0';
      for (uint32_t x = pass.x0; x < shape.width; x += pass.dx) {
        shaped_pixel(x, y, pixel);
        raw.append(reinterpret_cast<const char*>(pixel), 4);
      }
    }
  }
  return raw;
}

// Compresses `in` into the running stream up to a full flush, after which
// nothing refers back to what came before.
inline std::string deflate_to_full_flush(z_stream& stream, const std::string& in) {
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  stream.avail_in = static_cast<uInt>(in.size());
  std::string out;
  char buffer[65536];
  do {
    stream.next_out = reinterpret_cast<Bytef*>(buffer);
    stream.avail_out = sizeof buffer;
    deflate(&stream, Z_FULL_FLUSH);
    out.append(buffer, sizeof buffer - stream.avail_out);
  } while (stream.avail_out == 0);
  return out;
}

inline void put_be32(std::string& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>(value >> shift);
}

inline void put_chunk(std::string& out, const char* type, const std::string& data) {
  put_be32(out, static_cast<uint32_t>(data.size()));
  const std::string typed = type + data;
  out += typed;
  put_be32(out, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(typed.data()), typed.size())));
}

}  // namespace shaped_png_detail

// An 8-bit RGBA PNG of `shaped_rgba`, its compressed stream in IDAT chunks of
// `idat_bytes` (or all in one). The trailing zeros are compressed once and repeated, so a
// stream that inflates to a GiB costs about a MiB and no time to build.
inline std::vector<uint8_t> shaped_png(const ShapedPng& shape) {
  using namespace shaped_png_detail;
  const std::string raw = filtered_rows(shape);
  z_stream stream{};
  deflateInit(&stream, 9);
  std::string compressed = deflate_to_full_flush(stream, raw);
  const std::string mib(1 << 20, '\0');
  const std::string mib_compressed = deflate_to_full_flush(stream, mib);
  deflateEnd(&stream);

  uLong check = adler32(1, reinterpret_cast<const Bytef*>(raw.data()), static_cast<uInt>(raw.size()));
  const uLong mib_check = adler32(1, reinterpret_cast<const Bytef*>(mib.data()), static_cast<uInt>(mib.size()));
  for (uint32_t i = 0; i < shape.trailing_mib; ++i) {
    compressed += mib_compressed;
    check = adler32_combine(check, mib_check, static_cast<z_off_t>(mib.size()));
  }
  compressed += std::string("\x03\x00", 2);  // an empty final block
  put_be32(compressed, static_cast<uint32_t>(check));

  std::string header;
  put_be32(header, shape.width);
  put_be32(header, shape.height);
  header += std::string("\x08\x06\x00\x00", 4);  // 8 bits, RGBA, deflate, adaptive filters
  header += static_cast<char>(shape.adam7 ? 1 : 0);
  std::string file("\x89PNG\r\n\x1a\n", 8);
  put_chunk(file, "IHDR", header);
  const size_t step = shape.idat_bytes > 0 ? shape.idat_bytes : compressed.size();
  for (size_t at = 0; at < compressed.size(); at += step) put_chunk(file, "IDAT", compressed.substr(at, step));
  put_chunk(file, "IEND", "");
  return std::vector<uint8_t>(file.begin(), file.end());
}

// The length field of the chunk at `at`; `Bytes` a string or a byte vector.
template <class Bytes>
size_t chunk_length_at(const Bytes& png, size_t at) {
  size_t length = 0;
  for (size_t i = 0; i < 4; ++i) length = length << 8 | static_cast<uint8_t>(png[at + i]);
  return length;
}

// The offsets of the IDAT chunks of a well-formed PNG, each at its length field.
template <class Bytes>
std::vector<size_t> image_data_chunks(const Bytes& png) {
  std::vector<size_t> found;
  for (size_t at = 8; at + 12 <= png.size(); at += 12 + chunk_length_at(png, at)) {
    if (std::memcmp(png.data() + at + 4, "IDAT", 4) == 0) found.push_back(at);
  }
  return found;
}

// The PNG with one bit of the `nth` IDAT chunk's CRC flipped.
template <class Bytes>
Bytes with_damaged_crc(Bytes png, size_t nth) {
  const size_t at = image_data_chunks(png).at(nth);
  png[at + 8 + chunk_length_at(png, at) + 3] ^= 0x01;
  return png;
}

}  // namespace vintra::testing_support
