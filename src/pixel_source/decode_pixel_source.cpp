#include "pixel_source/decode_pixel_source.h"

#include <cstring>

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

}  // namespace

Result<PixelSource> decode_pixel_source(std::string_view bytes) {
  if (bytes.size() > kMaxPixelSourceFileBytes) return fail(kPixelSourceLimit);
  Result<DecodedJpeg> decoded = fail(kPixelSourceInvalid);
  switch (kind_of(bytes)) {
    case SourceKind::Jpeg: decoded = decode_jpeg_source(bytes); break;
    case SourceKind::Png: return fail(kPixelSourceInvalid);
    case SourceKind::Other: return fail(kPixelSourceInvalid);
  }
  if (!decoded) return std::move(decoded).failure();
  return apply_orientation(std::move(decoded->image), decoded->orientation);
}

}  // namespace vintra
