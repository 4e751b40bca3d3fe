// The front end compiled into the program: a table of Brotli streams keyed by
// served path, the script digests the page policy allows, and the rules by
// which the asset scheme answers a request from them.
//
// The build (tools/pack-frontend.mjs) writes a manifest and one blob of
// concatenated streams; both are linked into the executable unchanged. The
// manifest is read once while the application context is built.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vintra {

struct EmbeddedFile {
  std::span<const std::uint8_t> compressed;
  std::size_t size = 0;  // length of the decompressed content
};

struct PolicyHash {
  enum class Kind { Script, Style };
  Kind kind = Kind::Script;
  std::string source;  // "'sha256-<base64>'"
};

class EmbeddedFrontEnd {
 public:
  EmbeddedFrontEnd() = default;

  // Manifest lines, tab-separated:
  //   F <offset> <compressed length> <content length> <path>
  //   S <script source expression>
  //   P <page path>
  // Throws std::runtime_error on a line it cannot read or a range outside the blob.
  static EmbeddedFrontEnd from_manifest(std::string_view manifest, std::span<const std::uint8_t> blob);

  // Decompressed content of the row whose key equals `path` byte for byte;
  // nothing when there is no row or its stream does not decompress completely.
  std::optional<std::string> file_bytes(std::string_view path) const;

  // Digests shared by every page, then the page's own.
  std::vector<PolicyHash> policy_hashes(std::string_view page_path) const;

  std::vector<std::string> paths() const;

 private:
  std::map<std::string, EmbeddedFile, std::less<>> files_;
  std::vector<PolicyHash> shared_hashes_;
  std::map<std::string, std::vector<PolicyHash>, std::less<>> page_hashes_;
};

// The configured policy with `hashes` merged into script-src / style-src.
std::string compose_page_policy(std::string_view configured, const std::vector<PolicyHash>& hashes);

struct AssetResponse {
  int status = 200;
  std::string content_type;
  std::string body;
  std::optional<std::string> policy;  // Content-Security-Policy, pages only
};

// Decodes %XX escapes; a malformed escape stays as written.
std::string percent_decode(std::string_view text);

// The candidate table keys for a request address, in the order they are tried.
std::vector<std::string> asset_candidates(std::string_view uri, std::string_view origin);

// Answers an asset-scheme request from the table: the first candidate that
// yields content wins; 404 only when even the main page is missing or the
// address is not on `origin`.
AssetResponse serve_asset(const EmbeddedFrontEnd& front_end, std::string_view uri, std::string_view origin,
                          std::string_view configured_policy);

std::string_view content_type_for(std::string_view path);

}  // namespace vintra
