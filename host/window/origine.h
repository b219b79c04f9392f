// Origins of URLs (scheme, host and port), for the web view's permission and navigation rules.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tessaro::vue {

// "scheme://host[:port]" with the scheme and host in lower case and a default port left out;
// empty when the URL has no host (about:, data:, blob:, file: …) or cannot be read.
std::string origine(std::string_view url);

// True when the URL's origin is one of the given origins.
bool origineAutorisee(std::string_view url, const std::vector<std::string>& origines);

// Documents that belong to no site and may always be shown in the view (about:blank, data:, blob:).
bool documentSansSite(std::string_view url);

// True when a navigation of the main frame to this address must not replace the page shown: a
// document without a site, unless the host itself is loading it (its start screen).
bool remplacementRefuse(std::string_view url, bool chargementHote);

}  // namespace tessaro::vue
