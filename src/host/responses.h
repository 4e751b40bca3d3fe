// Finishing a custom-scheme request with a full HTTP-like response.
#pragma once

#include <webkit2/webkit2.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vintra::host {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// Main thread only. Takes the body without copying it.
void finish_request(WebKitURISchemeRequest* request, int status, std::string_view content_type, std::string body,
                    const HeaderList& headers);

}  // namespace vintra::host
