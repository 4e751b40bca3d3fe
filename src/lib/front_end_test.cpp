#include "lib/front_end.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>

#include "lib/app_config.h"

namespace vintra {
namespace {

std::string read_fixture(const std::string& name) {
  std::ifstream in(std::string(VINTRA_SOURCE_DIR) + "/tests/fixtures/front-end/packed/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

struct Packed {
  std::string manifest = read_fixture("frontend.manifest");
  std::string blob = read_fixture("frontend.blob");
  std::span<const std::uint8_t> bytes() const {
    return {reinterpret_cast<const std::uint8_t*>(blob.data()), blob.size()};
  }
  EmbeddedFrontEnd table() const { return EmbeddedFrontEnd::from_manifest(manifest, bytes()); }
};

std::string sha256_source(const std::string& content) {
  GChecksum* checksum = g_checksum_new(G_CHECKSUM_SHA256);
  g_checksum_update(checksum, reinterpret_cast<const guchar*>(content.data()), static_cast<gssize>(content.size()));
  guint8 digest[32];
  gsize length = sizeof digest;
  g_checksum_get_digest(checksum, digest, &length);
  g_checksum_free(checksum);
  char* base64 = g_base64_encode(digest, length);
  std::string source = "'sha256-" + std::string(base64) + "'";
  g_free(base64);
  return source;
}

TEST(AssetCandidates, FollowTheLookUpOrder) {
  struct Case {
    std::string uri;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"app://localhost/", {"/index.html", "/index.html.html", "/index.html/index.html", "/index.html"}},
      {"app://localhost", {"/index.html", "/index.html.html", "/index.html/index.html", "/index.html"}},
      {"app://localhost/preview", {"/preview", "/preview.html", "/preview/index.html", "/index.html"}},
      {"app://localhost/preview.html?session=0f0e-aa#top",
       {"/preview.html", "/preview.html.html", "/preview.html/index.html", "/index.html"}},
      {"app://localhost/assets/", {"/assets", "/assets.html", "/assets/index.html", "/index.html"}},
      {"app://localhost/my%20file.js", {"/my file.js", "/my file.js.html", "/my file.js/index.html", "/index.html"}},
      {"app://localhost/a%2", {"/a%2", "/a%2.html", "/a%2/index.html", "/index.html"}},
      {"app://localhost/..%2F..%2Fetc%2Fpasswd",
       {"/../../etc/passwd", "/../../etc/passwd.html", "/../../etc/passwd/index.html", "/index.html"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(asset_candidates(c.uri, config::kAssetOrigin), c.expected) << c.uri;
  }
}

TEST(AssetCandidates, NothingForAnotherOrigin) {
  for (const char* uri : {"app://localhost.evil/index.html", "app://other/index.html", "ipc://localhost/x", ""}) {
    EXPECT_TRUE(asset_candidates(uri, config::kAssetOrigin).empty()) << uri;
  }
}

TEST(ServeAsset, AnswersPagesScriptsAndFallbacks) {
  Packed packed;
  EmbeddedFrontEnd table = packed.table();
  struct Case {
    std::string uri;
    std::string served_key;
    std::string content_type;
    bool has_policy;
  };
  const std::vector<Case> cases = {
      {"app://localhost/", "/index.html", "text/html", true},
      {"app://localhost/index.html", "/index.html", "text/html", true},
      {"app://localhost/nothing", "/index.html", "text/html", true},
      {"app://localhost/preview", "/preview.html", "text/html", true},
      {"app://localhost/preview.html?session=1234", "/preview.html", "text/html", true},
      {"app://localhost/assets/main-AbCd1234.js", "/assets/main-AbCd1234.js", "text/javascript", false},
      {"app://localhost/assets/styles-Qq11Ww22.css", "/assets/styles-Qq11Ww22.css", "text/css", false},
      {"app://localhost/favicon.svg", "/favicon.svg", "image/svg+xml", false},
      {"app://localhost/licenses/icons.txt", "/licenses/icons.txt", "text/plain", false},
      {"app://localhost/ASSETS/main-AbCd1234.js", "/index.html", "text/html", true},
  };
  for (const Case& c : cases) {
    AssetResponse response = serve_asset(table, c.uri, config::kAssetOrigin, config::kPagePolicy);
    EXPECT_EQ(response.status, 200) << c.uri;
    EXPECT_EQ(response.body, table.file_bytes(c.served_key).value()) << c.uri;
    EXPECT_EQ(response.content_type, c.content_type) << c.uri;
    EXPECT_EQ(response.policy.has_value(), c.has_policy) << c.uri;
  }
  EXPECT_EQ(serve_asset(table, "app://evil/", config::kAssetOrigin, config::kPagePolicy).status, 404);
}

TEST(ServeAsset, PagePolicyAllowsExactlyTheScriptsOfTheTable) {
  Packed packed;
  EmbeddedFrontEnd table = packed.table();
  std::set<std::string> script_digests;
  for (const std::string& path : table.paths()) {
    if (path.ends_with(".js")) script_digests.insert(sha256_source(table.file_bytes(path).value()));
  }
  ASSERT_EQ(script_digests.size(), 3u);
  AssetResponse page = serve_asset(table, "app://localhost/", config::kAssetOrigin, config::kPagePolicy);
  std::string policy = page.policy.value();
  std::string script_src;
  for (std::string_view directive : {std::string_view(policy)}) {
    std::size_t at = directive.find("script-src ");
    ASSERT_NE(at, std::string_view::npos);
    script_src = std::string(directive.substr(at, directive.find(';', at) - at));
  }
  std::string expected = "script-src 'self'";
  for (const std::string& digest : script_digests) expected += " " + digest;
  EXPECT_EQ(script_src, expected);
  EXPECT_NE(policy.find("style-src 'self' 'unsafe-inline'"), std::string::npos);
  EXPECT_NE(policy.find("connect-src ipc: ipc://localhost"), std::string::npos);
}

TEST(ServeAsset, BrokenStreamCountsAsNoRow) {
  Packed packed;
  // The main page's row points at bytes that are not a Brotli stream; preview stays intact.
  std::string blob = packed.blob + std::string(40, '\x7f');
  std::string manifest = packed.manifest + "F\t" + std::to_string(packed.blob.size()) + "\t40\t100\t/broken.html\n";
  EmbeddedFrontEnd table = EmbeddedFrontEnd::from_manifest(
      manifest, {reinterpret_cast<const std::uint8_t*>(blob.data()), blob.size()});
  EXPECT_FALSE(table.file_bytes("/broken.html").has_value());
  AssetResponse response = serve_asset(table, "app://localhost/broken", config::kAssetOrigin, config::kPagePolicy);
  EXPECT_EQ(response.body, table.file_bytes("/index.html").value());
}

TEST(ServeAsset, WrongRecordedSizeCountsAsNoRow) {
  // One byte short, and a size no file has (it must not become an allocation).
  for (const char* size : {"114", "4444444444444444"}) {
    Packed packed;
    std::string manifest = packed.manifest;
    std::size_t row = manifest.find("\t/favicon.svg");
    std::size_t size_start = manifest.rfind('\t', row - 1) + 1;
    manifest.replace(size_start, row - size_start, size);
    EmbeddedFrontEnd table = EmbeddedFrontEnd::from_manifest(manifest, packed.bytes());
    EXPECT_FALSE(table.file_bytes("/favicon.svg").has_value()) << size;
  }
}

TEST(EmbeddedFrontEndManifest, RefusesUnreadableTables) {
  Packed packed;
  for (std::string manifest : {std::string("F\t0\t999999\t1\t/x.js\n"), std::string("F\tx\t1\t1\t/x.js\n"),
                               std::string("Q\tsomething\n"), std::string("F\t0\t1\t1\n")}) {
    EXPECT_THROW(EmbeddedFrontEnd::from_manifest(manifest, packed.bytes()), std::runtime_error) << manifest;
  }
}

// The table the build embeds in the program, read from the build's own output.
struct BuiltTable {
  std::string manifest = read_built("frontend.manifest");
  std::string blob = read_built("frontend.blob");
  EmbeddedFrontEnd table = EmbeddedFrontEnd::from_manifest(
      manifest, {reinterpret_cast<const std::uint8_t*>(blob.data()), blob.size()});

  static std::string read_built(const std::string& name) {
    std::ifstream in(std::string(VINTRA_EMBED_DIR) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
};

// The pages, their icon and the icon set's licence have fixed names; the
// modules, the workers and the stylesheet sit under /assets/ as their stem,
// "-", eight build-assigned letters, digits or "-", and their extension.
// Exactly these 16 rows, each stem once: a build that splits the shared code
// differently, or loses a worker, changes what the pages load.
TEST(BuiltFrontEnd, HoldsExactlyTheSixteenFilesOfThePages) {
  BuiltTable built;
  const std::regex asset(R"(/assets/(.+)-[A-Za-z0-9-]{8}(\.js|\.css))");
  std::multiset<std::string> rows;
  for (const std::string& path : built.table.paths()) {
    std::smatch parts;
    rows.insert(std::regex_match(path, parts, asset) ? parts[1].str() + parts[2].str() : path);
  }
  const std::multiset<std::string> expected = {
      "/index.html",         "/preview.html",          "/favicon.svg",         "/licenses/lucide.txt",
      "main.js",             "preview.js",             "styles.js",            "styles.css",
      "window.js",           "AppearanceDialog.js",    "ImportDialog.js",      "project-codec.worker.js",
      "c-export.worker.js",  "compat-export.worker.js", "pixelize.worker.js",  "sprite-detect.worker.js"};
  EXPECT_EQ(rows, expected);
}

TEST(BuiltFrontEnd, ServesTheIconAndTheLicenceAsPlainFiles) {
  BuiltTable built;
  struct Case {
    std::string path;
    std::string content_type;
    std::string begins_with;
  };
  for (const Case& c : std::vector<Case>{{"/favicon.svg", "image/svg+xml", "<svg xmlns=\"http://www.w3.org/2000/svg\""},
                                         {"/licenses/lucide.txt", "text/plain", "ISC License"}}) {
    AssetResponse response = serve_asset(built.table, "app://localhost" + c.path, config::kAssetOrigin, config::kPagePolicy);
    EXPECT_EQ(response.status, 200) << c.path;
    EXPECT_EQ(response.content_type, c.content_type) << c.path;
    EXPECT_FALSE(response.policy.has_value()) << c.path;
    EXPECT_TRUE(response.body.starts_with(c.begins_with)) << c.path;
  }
}

TEST(BuiltFrontEnd, BothPagesLinkTheIconAndNothingLinksTheLicence) {
  BuiltTable built;
  for (const char* page : {"/index.html", "/preview.html"}) {
    std::string html = built.table.file_bytes(page).value();
    EXPECT_NE(html.find(R"(<link rel="icon" type="image/svg+xml" href="./favicon.svg")"), std::string::npos) << page;
  }
  for (const std::string& path : built.table.paths()) {
    EXPECT_EQ(built.table.file_bytes(path).value().find("licenses/"), std::string::npos) << path;
  }
}

TEST(ComposePagePolicy, MergesDigestsIntoTheirDirectives) {
  std::vector<PolicyHash> hashes = {{PolicyHash::Kind::Script, "'sha256-a'"},
                                    {PolicyHash::Kind::Style, "'sha256-b'"},
                                    {PolicyHash::Kind::Script, "'sha256-c'"}};
  struct Case {
    std::string configured;
    std::vector<PolicyHash> hashes;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"default-src 'self'", hashes, "default-src 'self'; script-src 'self' 'sha256-a' 'sha256-c'; style-src 'self' 'sha256-b'"},
      {" script-src  'self' blob: ;style-src 'unsafe-inline'", hashes,
       "script-src 'self' blob: 'sha256-a' 'sha256-c'; style-src 'unsafe-inline' 'self' 'sha256-b'"},
      {"default-src 'self'; object-src 'none'", {}, "default-src 'self'; object-src 'none'"},
  };
  for (const Case& c : cases) EXPECT_EQ(compose_page_policy(c.configured, c.hashes), c.expected) << c.configured;
}

TEST(PercentDecode, DecodesValidEscapesOnly) {
  EXPECT_EQ(percent_decode("a%20b%2Fc"), "a b/c");
  EXPECT_EQ(percent_decode("%e4%b8%ad"), "\xe4\xb8\xad");
  EXPECT_EQ(percent_decode("100%"), "100%");
  EXPECT_EQ(percent_decode("%zz%4"), "%zz%4");
}

}  // namespace
}  // namespace vintra
