#include "lib/front_end.h"

#include <brotli/decode.h>
#include <glib.h>

#include <charconv>
#include <stdexcept>

namespace vintra {
namespace {

std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  while (true) {
    std::size_t at = text.find(separator);
    parts.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + 1);
  }
}

std::size_t read_count(std::string_view text) {
  std::size_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) {
    throw std::runtime_error("front-end manifest: bad number '" + std::string(text) + "'");
  }
  return value;
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

bool ends_with(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}


}  // namespace

EmbeddedFrontEnd EmbeddedFrontEnd::from_manifest(std::string_view manifest, std::span<const std::uint8_t> blob) {
  EmbeddedFrontEnd front_end;
  for (std::string_view line : split(manifest, '\n')) {
    if (line.empty()) continue;
    std::vector<std::string_view> fields = split(line, '\t');
    if (fields[0] == "F" && fields.size() == 5) {
      std::size_t offset = read_count(fields[1]);
      std::size_t length = read_count(fields[2]);
      if (offset > blob.size() || length > blob.size() - offset) {
        throw std::runtime_error("front-end manifest: " + std::string(fields[4]) + " lies outside the blob");
      }
      front_end.files_[std::string(fields[4])] = EmbeddedFile{blob.subspan(offset, length), read_count(fields[3])};
    } else if (fields[0] == "S" && fields.size() == 2) {
      front_end.shared_hashes_.push_back({PolicyHash::Kind::Script, std::string(fields[1])});
    } else if (fields[0] == "P" && fields.size() == 2) {
      front_end.page_hashes_[std::string(fields[1])];
    } else {
      throw std::runtime_error("front-end manifest: unreadable line '" + std::string(line) + "'");
    }
  }
  return front_end;
}

// No file of the front end comes near this; a row that records more is
// broken, and its size must not become an allocation.
constexpr std::size_t kMaxEmbeddedFileBytes = std::size_t{64} << 20;

std::optional<std::string> EmbeddedFrontEnd::file_bytes(std::string_view path) const {
  auto row = files_.find(path);
  if (row == files_.end() || row->second.size > kMaxEmbeddedFileBytes) return std::nullopt;
  std::string content(row->second.size, '\0');
  std::size_t decoded = content.size();
  // The recorded size is exact: a stream that wants more room, or gives less, is broken.
  BrotliDecoderResult result =
      BrotliDecoderDecompress(row->second.compressed.size(), row->second.compressed.data(), &decoded,
                              reinterpret_cast<std::uint8_t*>(content.data()));
  if (result != BROTLI_DECODER_RESULT_SUCCESS || decoded != content.size()) return std::nullopt;
  return content;
}

std::vector<PolicyHash> EmbeddedFrontEnd::policy_hashes(std::string_view page_path) const {
  std::vector<PolicyHash> hashes = shared_hashes_;
  if (auto page = page_hashes_.find(page_path); page != page_hashes_.end()) {
    hashes.insert(hashes.end(), page->second.begin(), page->second.end());
  }
  return hashes;
}

std::vector<std::string> EmbeddedFrontEnd::paths() const {
  std::vector<std::string> all;
  for (const auto& [path, file] : files_) all.push_back(path);
  return all;
}

std::string compose_page_policy(std::string_view configured, const std::vector<PolicyHash>& hashes) {
  struct Directive {
    std::string name;
    std::vector<std::string> sources;
  };
  std::vector<Directive> directives;
  for (std::string_view part : split(configured, ';')) {
    part = trim(part);
    if (part.empty()) continue;
    Directive directive;
    for (std::string_view word : split(part, ' ')) {
      if (word.empty()) continue;
      if (directive.name.empty()) {
        directive.name = word;
      } else {
        directive.sources.emplace_back(word);
      }
    }
    directives.push_back(std::move(directive));
  }
  auto merge = [&](std::string_view name, PolicyHash::Kind kind) {
    std::vector<std::string> listed;
    for (const PolicyHash& hash : hashes) {
      if (hash.kind == kind) listed.push_back(hash.source);
    }
    if (listed.empty()) return;
    Directive* target = nullptr;
    for (Directive& directive : directives) {
      if (directive.name == name) target = &directive;
    }
    if (target == nullptr) target = &directives.emplace_back(Directive{std::string(name), {}});
    bool has_self = false;
    for (const std::string& source : target->sources) has_self |= source == "'self'";
    if (!has_self) target->sources.push_back("'self'");
    target->sources.insert(target->sources.end(), listed.begin(), listed.end());
  };
  merge("script-src", PolicyHash::Kind::Script);
  merge("style-src", PolicyHash::Kind::Style);

  std::string policy;
  for (const Directive& directive : directives) {
    if (!policy.empty()) policy += "; ";
    policy += directive.name;
    for (const std::string& source : directive.sources) policy += " " + source;
  }
  return policy;
}

std::string percent_decode(std::string_view text) {
  std::string decoded;
  decoded.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      int high = g_ascii_xdigit_value(text[i + 1]);
      int low = g_ascii_xdigit_value(text[i + 2]);
      if (high >= 0 && low >= 0) {
        decoded.push_back(static_cast<char>(high * 16 + low));
        i += 2;
        continue;
      }
    }
    decoded.push_back(text[i]);
  }
  return decoded;
}

std::vector<std::string> asset_candidates(std::string_view uri, std::string_view origin) {
  uri = uri.substr(0, uri.find_first_of("?#"));
  if (uri.substr(0, origin.size()) != origin) return {};
  std::string_view rest = uri.substr(origin.size());
  // "app://localhost.evil/..." shares the prefix but is another origin.
  if (!rest.empty() && rest.front() != '/') return {};
  if (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
  std::string path = percent_decode(rest);
  if (path.empty()) {
    path = "index.html";
  } else if (path.front() == '/') {
    path.erase(0, 1);
  }
  return {"/" + path, "/" + path + ".html", "/" + path + "/index.html", "/index.html"};
}

std::string_view content_type_for(std::string_view path) {
  static constexpr std::pair<std::string_view, std::string_view> kTypes[] = {
      {".html", "text/html"}, {".js", "text/javascript"}, {".css", "text/css"},
      {".svg", "image/svg+xml"}, {".txt", "text/plain"},
  };
  for (const auto& [extension, type] : kTypes) {
    if (ends_with(path, extension)) return type;
  }
  return "application/octet-stream";
}

AssetResponse serve_asset(const EmbeddedFrontEnd& front_end, std::string_view uri, std::string_view origin,
                          std::string_view configured_policy) {
  for (const std::string& key : asset_candidates(uri, origin)) {
    std::optional<std::string> content = front_end.file_bytes(key);
    if (!content) continue;
    AssetResponse response;
    response.content_type = content_type_for(key);
    response.body = std::move(*content);
    if (ends_with(key, ".html")) {
      response.policy = compose_page_policy(configured_policy, front_end.policy_hashes(key));
    }
    return response;
  }
  return AssetResponse{404, "text/plain", "Not found", std::nullopt};
}

}  // namespace vintra
