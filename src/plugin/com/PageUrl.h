// How a control learns the URL of the page that holds it, the two ways that browsers tell it.
#pragma once

#include "plugin/com/Ole.h"

#include <optional>
#include <string>

namespace com {

// Through the site's services: the browser's IWebBrowser2 and its LocationURL.
std::optional<std::wstring> UrlFromServices(IUnknown* site);
// Through the client site's moniker of the container, and its display name.
std::optional<std::wstring> UrlFromMoniker(IOleClientSite* site);

} // namespace com
