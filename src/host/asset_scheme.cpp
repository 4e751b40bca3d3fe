// app://localhost/ — the embedded front end.
#include "host/host.h"
#include "host/responses.h"
#include "lib/front_end.h"

namespace vintra::host {
namespace {

void on_asset_request(WebKitURISchemeRequest* request, gpointer) {
  AssetResponse asset = serve_asset(the_host().context.front_end, webkit_uri_scheme_request_get_uri(request),
                                    config::kAssetOrigin, config::kPagePolicy);
  HeaderList headers;
  if (asset.policy) headers.emplace_back("Content-Security-Policy", *asset.policy);
  finish_request(request, asset.status, asset.content_type, std::move(asset.body), headers);
}

}  // namespace

void register_asset_scheme(WebKitWebContext* context) {
  webkit_web_context_register_uri_scheme(context, std::string(config::kAssetScheme).c_str(), on_asset_request,
                                         nullptr, nullptr);
}

}  // namespace vintra::host
