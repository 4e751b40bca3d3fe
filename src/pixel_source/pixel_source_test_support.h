// JPEG files made to order for the tests of the pixel sources, and the
// fixtures made by outside tools.
#pragma once

#include <cstddef>
#include <cstdio>

#include <jpeglib.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace vintra::pixel_source_testing {

inline std::filesystem::path fixture(const std::string& name) {
  return std::filesystem::path(VINTRA_SOURCE_DIR) / "tests/fixtures/pixel-source" / name;
}

inline std::string read_fixture(const std::string& name) {
  std::ifstream in(fixture(name), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

struct JpegPlan {
  uint32_t width = 1;
  uint32_t height = 1;
  // Samples per pixel of `pixels`: 1 grey, 3 RGB, 4 CMYK (as stored: inverted
  // ink), any other count of unnamed components.
  int components = 3;
  std::vector<uint8_t> pixels;
  // Colour space inside the file: JCS_GRAYSCALE, JCS_YCbCr, JCS_RGB, JCS_CMYK or JCS_YCCK.
  J_COLOR_SPACE stored = JCS_YCbCr;
  bool progressive = false;
  int quality = 100;
  // Chroma at half resolution both ways, as cameras write it.
  bool subsampled = false;
  // The contents of one APP1 marker, written after the file's own markers.
  std::string app1;
};

// A file by libjpeg's own encoder, by default at quality 100 without chroma
// subsampling, so flat colours come back within a step or two.
inline std::string encode_jpeg(const JpegPlan& plan) {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = plan.width;
  info.image_height = plan.height;
  info.input_components = plan.components;
  info.in_color_space = plan.components == 1   ? JCS_GRAYSCALE
                       : plan.components == 3 ? JCS_RGB
                       : plan.components == 4 ? JCS_CMYK
                                              : JCS_UNKNOWN;
  jpeg_set_defaults(&info);
  jpeg_set_colorspace(&info, plan.stored);
  jpeg_set_quality(&info, plan.quality, TRUE);
  for (int c = 0; c < info.num_components; ++c) {
    info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = plan.subsampled && c == 0 ? 2 : 1;
  }
  if (plan.progressive) jpeg_simple_progression(&info);
  jpeg_start_compress(&info, TRUE);
  if (!plan.app1.empty()) {
    jpeg_write_marker(&info, JPEG_APP0 + 1, reinterpret_cast<const JOCTET*>(plan.app1.data()),
                      static_cast<unsigned>(plan.app1.size()));
  }
  const size_t stride = size_t{plan.width} * plan.components;
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = const_cast<uint8_t*>(plan.pixels.data() + stride * info.next_scanline);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  std::string out(reinterpret_cast<const char*>(buffer), size);
  jpeg_destroy_compress(&info);
  std::free(buffer);
  return out;
}

// A flat image of one colour (`components` samples).
inline JpegPlan flat_jpeg(uint32_t width, uint32_t height, std::vector<uint8_t> colour) {
  JpegPlan plan;
  plan.width = width;
  plan.height = height;
  plan.components = static_cast<int>(colour.size());
  for (size_t i = 0; i < size_t{width} * height; ++i) plan.pixels.insert(plan.pixels.end(), colour.begin(), colour.end());
  if (plan.components == 1) plan.stored = JCS_GRAYSCALE;
  if (plan.components == 4) plan.stored = JCS_CMYK;
  if (plan.components != 1 && plan.components != 3 && plan.components != 4) plan.stored = JCS_UNKNOWN;
  return plan;
}

// A photo-like picture: smooth colour ramps with fine grain, which compresses
// about as well as a camera's photo does.
inline JpegPlan photo_jpeg(uint32_t width, uint32_t height) {
  JpegPlan plan;
  plan.width = width;
  plan.height = height;
  plan.quality = 90;
  plan.subsampled = true;
  plan.pixels.resize(size_t{width} * height * 3);
  uint32_t grain = 12345;
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      grain = grain * 1103515245u + 12345u;
      const int noise = static_cast<int>((grain >> 16) & 15) - 8;
      uint8_t* p = &plan.pixels[(size_t{y} * width + x) * 3];
      p[0] = static_cast<uint8_t>(std::clamp(static_cast<int>(x * 255 / width) + noise, 0, 255));
      p[1] = static_cast<uint8_t>(std::clamp(static_cast<int>(y * 255 / height) + noise, 0, 255));
      p[2] = static_cast<uint8_t>(std::clamp(static_cast<int>((x + y) * 127 / (width + height)) + 64 + noise, 0, 255));
    }
  }
  return plan;
}

// Where the frame header (SOF0 to SOF2) of a file starts, or npos.
inline size_t frame_header_at(const std::string& jpeg) {
  for (size_t at = 2; at + 9 < jpeg.size();) {
    const auto marker = static_cast<unsigned char>(jpeg[at + 1]);
    const size_t length = static_cast<unsigned char>(jpeg[at + 2]) << 8 | static_cast<unsigned char>(jpeg[at + 3]);
    if (marker >= 0xC0 && marker <= 0xC2) return at;
    at += 2 + length;
  }
  return std::string::npos;
}

// The same file claiming another size in its frame header: enough for every
// check that runs before the pixels are decoded.
inline std::string with_frame_size(std::string jpeg, uint32_t width, uint32_t height) {
  const size_t at = frame_header_at(jpeg);
  if (at == std::string::npos) return jpeg;
  jpeg[at + 5] = static_cast<char>(height >> 8);
  jpeg[at + 6] = static_cast<char>(height & 0xFF);
  jpeg[at + 7] = static_cast<char>(width >> 8);
  jpeg[at + 8] = static_cast<char>(width & 0xFF);
  return jpeg;
}

// The scans of a file, by their SOS markers: entropy-coded data cannot hold
// one, as a writer follows every FF byte of it with a zero.
inline size_t scan_count(const std::string& jpeg) {
  size_t scans = 0;
  for (size_t at = jpeg.find("\xff\xda"); at != std::string::npos; at = jpeg.find("\xff\xda", at + 2)) ++scans;
  return scans;
}

// The same file made up to `scans` scans by scans of 33 bytes put before its
// end marker. They refine the first component's DC bit (Ss = Se = 0, Ah = 1,
// Al = 0), which needs no Huffman table; their bits are zeros, so no pixel
// changes, and libjpeg only warns that the bit was refined already.
inline std::string with_scans(std::string jpeg, size_t scans) {
  const char component = jpeg[frame_header_at(jpeg) + 10];
  const std::string scan =
      std::string("\xff\xda\x00\x08\x01", 5) + component + std::string("\x00\x00\x00\x10", 4) + std::string(23, '\0');
  std::string added;
  for (size_t n = scan_count(jpeg); n < scans; ++n) added += scan;
  jpeg.insert(jpeg.size() - 2, added);
  return jpeg;
}

// An EXIF block ("Exif\0\0" and a TIFF structure) holding one Orientation tag.
inline std::string exif_with_orientation(uint16_t orientation, bool big_endian = true) {
  std::string tiff = big_endian ? std::string("MM\0*\0\0\0\x08", 8) : std::string("II*\0\x08\0\0\0", 8);
  auto u16 = [&](uint16_t v) {
    if (big_endian) tiff += {static_cast<char>(v >> 8), static_cast<char>(v & 0xFF)};
    else tiff += {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
  };
  auto u32 = [&](uint32_t v) {
    if (big_endian) { u16(static_cast<uint16_t>(v >> 16)); u16(static_cast<uint16_t>(v)); }
    else { u16(static_cast<uint16_t>(v)); u16(static_cast<uint16_t>(v >> 16)); }
  };
  u16(1);       // one entry
  u16(0x0112);  // Orientation
  u16(3);       // SHORT
  u32(1);
  u16(orientation);
  u16(0);
  u32(0);  // no next directory
  return std::string("Exif\0\0", 6) + tiff;
}

inline void append_be32(std::string& out, uint32_t v) {
  out += {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

inline void append_chunk(std::string& png, const char* type, const std::string& data) {
  append_be32(png, static_cast<uint32_t>(data.size()));
  const std::string body = std::string(type, 4) + data;
  png += body;
  append_be32(png, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}

// An 8-bit RGBA PNG written by hand (zlib for the image data), with an eXIf
// chunk of `exif` ahead of the image data when it is not empty.
inline std::string make_png(uint32_t width, uint32_t height, const std::vector<uint8_t>& rgba, const std::string& exif = "") {
  std::string png("\x89PNG\r\n\x1a\n", 8);
  std::string header;
  append_be32(header, width);
  append_be32(header, height);
  header += std::string("\x08\x06\x00\x00\x00", 5);
  append_chunk(png, "IHDR", header);
  if (!exif.empty()) append_chunk(png, "eXIf", exif);
  std::string raw;
  for (uint32_t y = 0; y < height; ++y) {
    raw += '\0';
    raw.append(reinterpret_cast<const char*>(rgba.data()) + size_t{y} * width * 4, size_t{width} * 4);
  }
  uLongf length = compressBound(static_cast<uLong>(raw.size()));
  std::string packed(length, '\0');
  compress(reinterpret_cast<Bytef*>(packed.data()), &length, reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()));
  packed.resize(length);
  append_chunk(png, "IDAT", packed);
  append_chunk(png, "IEND", "");
  return png;
}

// The same PNG declaring another size in its header (its checksum no longer
// matches: enough for the checks made before decoding).
inline std::string with_png_size(std::string png, uint32_t width, uint32_t height) {
  std::string size;
  append_be32(size, width);
  append_be32(size, height);
  png.replace(16, 8, size);
  return png;
}

}  // namespace vintra::pixel_source_testing
