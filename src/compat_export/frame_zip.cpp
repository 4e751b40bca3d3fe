#include "compat_export/frame_zip.h"

#include <glib.h>

#include <set>

#include "compat_export/piskel_format.h"
#include "io/default_file_name.h"
#include "io/stored_zip.h"

namespace vintra::compat_export {
namespace {

size_t decimal_digits(size_t value) { return std::to_string(value).size(); }

std::string zero_padded(size_t value, size_t width) {
  std::string digits = std::to_string(value);
  return std::string(width > digits.size() ? width - digits.size() : 0, '0') + digits;
}

// Unicode lower case, so that names differing only in case (which some file
// systems take for the same name) count as taken.
std::string lower_case(const std::string& text) {
  gchar* lowered = g_utf8_strdown(text.c_str(), static_cast<gssize>(text.size()));
  std::string out(lowered);
  g_free(lowered);
  return out;
}

}  // namespace

std::string file_name_part(std::string_view text, size_t max_bytes) {
  const std::string stem = default_file_name(text);
  size_t cut = 0;
  for (size_t i = 0; i < stem.size();) {
    const auto lead = static_cast<unsigned char>(stem[i]);
    const size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    if (i + length > max_bytes) break;
    i += length;
    cut = i;
  }
  return stem.substr(0, cut);
}

std::vector<std::string> zip_layer_names(const std::vector<Layer>& layers, bool use_names) {
  const size_t width = decimal_digits(layers.size());
  std::set<std::string> taken;
  std::vector<std::string> parts;
  for (size_t i = 0; i < layers.size(); ++i) {
    const std::string base = use_names && !layers[i].name.empty() ? file_name_part(layers[i].name, kLayerPartBytes)
                                                                   : "l" + zero_padded(i, width);
    std::string candidate = base;
    for (size_t k = 0; taken.count(lower_case(candidate)) > 0; ++k) {
      candidate = base + "__l" + std::to_string(i) + "_" + std::to_string(k);
    }
    taken.insert(lower_case(candidate));
    parts.push_back(std::move(candidate));
  }
  return parts;
}

Result<void> validate_frame_zip(const Document& document, std::span<const uint64_t> indices, uint32_t scale,
                                bool split) {
  if (indices.empty() || indices.size() > kMaxZipPositions) return fail("compatExportInvalid");
  for (uint64_t index : indices) {
    if (index >= document.frames.size()) return fail("compatExportInvalid");
  }
  if (scale < 1 || scale > kMaxZipScale) return fail("compatExportInvalid");
  if (!split && document.layers.size() != 1) return fail("compatExportInvalid");
  for (const Layer& layer : document.layers) {
    if (!layer.visible || layer.opacity != 1.0 || !blends_normally(layer)) return fail("compatExportInvalid");
  }
  const uint64_t pixels =
      uint64_t{indices.size()} * document.layers.size() * document.width * document.height * scale * scale;
  if (pixels > kMaxZipPixels) return fail("compatExportLimit");
  return {};
}

Result<std::string> write_frame_zip(const Document& document, std::span<const uint64_t> indices, uint32_t scale,
                                    bool split, bool use_names, std::string_view prefix) {
  const std::string prefix_part = prefix.empty() ? std::string() : file_name_part(prefix, kPrefixPartBytes);
  const std::vector<std::string> layer_parts = zip_layer_names(document.layers, use_names);
  const size_t width = decimal_digits(indices.size());
  zip::StoredZipWriter archive;
  for (size_t l = 0; l < document.layers.size(); ++l) {
    for (size_t position = 0; position < indices.size(); ++position) {
      const std::string name = split ? layer_parts[l] + "_" + prefix_part + zero_padded(position + 1, width) + ".png"
                                     : prefix_part + zero_padded(position, width) + ".png";
      const auto& cel = document.frames[indices[position]].cels[l];
      auto png = piskel::encode_png_scaled(document.width, document.height, cel, scale);
      if (!png) return std::move(png).failure();
      if (auto added = archive.add(name, *png); !added) return std::move(added).failure();
      if (archive.finished_size() > kMaxZipBytes) return fail("compatExportLimit");
    }
  }
  return archive.finish();
}

}  // namespace vintra::compat_export
