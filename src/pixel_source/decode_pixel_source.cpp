#include "pixel_source/decode_pixel_source.h"

#include <cstring>
#include <span>

#include "image_import/png_decode.h"
#include "pixel_source/exif_orientation.h"
#include "pixel_source/jpeg_decode.h"

namespace vintra {
namespace {

enum class SourceKind { Png, Jpeg, Other };

SourceKind kind_of(std::string_view bytes) {
  static constexpr char kPng[] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n'};
  static constexpr char kJpeg[] = {'\xff', '\xd8', '\xff'};
  if (bytes.size() >= sizeof kPng && std::memcmp(bytes.data(), kPng, sizeof kPng) == 0) return SourceKind::Png;
  if (bytes.size() >= sizeof kJpeg && std::memcmp(bytes.data(), kJpeg, sizeof kJpeg) == 0) return SourceKind::Jpeg;
  return SourceKind::Other;
}

// The orientation of an eXIf chunk: the TIFF structure itself, though some
// writers put the "Exif\0\0" of a JPEG's block in front of it.
int png_orientation(std::span<const uint8_t> exif) {
  static constexpr uint8_t kExifPrefix[] = {'E', 'x', 'i', 'f', 0, 0};
  if (exif.size() >= sizeof kExifPrefix && std::memcmp(exif.data(), kExifPrefix, sizeof kExifPrefix) == 0) {
    exif = exif.subspan(sizeof kExifPrefix);
  }
  return exif_orientation(exif);
}

Result<DecodedSource> decode_png_source(std::string_view bytes) {
  PngMemorySource source(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
  PngLimits limits;
  limits.max_side = kMaxPixelSourceSide;
  limits.max_pixels = kMaxPixelSourcePixels;
  limits.decoder_memory = kMaxPixelSourceDecoderMemory;
  PngDecode decoded = decode_png(source, limits);
  if (!decoded.ok()) {
    const PngFault fault = decoded.error.fault;
    return fail(fault == PngFault::Limit || fault == PngFault::DecoderLimit ? kPixelSourceLimit : kPixelSourceInvalid);
  }
  RgbaPixels& pixels = *decoded.image;
  return DecodedSource{PixelSource{pixels.width, pixels.height, std::move(pixels.rgba)}, png_orientation(decoded.exif)};
}

}  // namespace

Result<PixelSource> decode_pixel_source(std::string_view bytes) {
  if (bytes.size() > kMaxPixelSourceFileBytes) return fail(kPixelSourceLimit);
  Result<DecodedSource> decoded = fail(kPixelSourceInvalid);
  switch (kind_of(bytes)) {
    case SourceKind::Jpeg: decoded = decode_jpeg_source(bytes); break;
    case SourceKind::Png: decoded = decode_png_source(bytes); break;
    case SourceKind::Other: return fail(kPixelSourceInvalid);
  }
  if (!decoded) return std::move(decoded).failure();
  return apply_orientation(std::move(decoded->image), decoded->orientation);
}

}  // namespace vintra
