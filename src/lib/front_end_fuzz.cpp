// Request addresses come from pages; the look-up must stay inside the table
// whatever they hold. The manifest reader is fed the same bytes for good measure.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "lib/app_config.h"
#include "lib/front_end.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::size_t split = text.find('\n');
  std::string_view uri = text.substr(0, split);
  std::string_view manifest = split == std::string_view::npos ? std::string_view() : text.substr(split + 1);

  std::vector<std::string> candidates = vintra::asset_candidates(uri, vintra::config::kAssetOrigin);
  if (!candidates.empty() && candidates.back() != "/index.html") __builtin_trap();
  for (const std::string& key : candidates) {
    if (key.empty() || key.front() != '/') __builtin_trap();
  }

  try {
    vintra::EmbeddedFrontEnd table = vintra::EmbeddedFrontEnd::from_manifest(manifest, {data, size});
    vintra::AssetResponse response =
        vintra::serve_asset(table, uri, vintra::config::kAssetOrigin, vintra::config::kPagePolicy);
    if (response.status != 200 && response.status != 404) __builtin_trap();
  } catch (const std::runtime_error&) {
  }
  return 0;
}
