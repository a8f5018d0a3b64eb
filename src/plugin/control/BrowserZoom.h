#pragma once

#include "plugin/com/Ole.h"

#include <optional>

// Zooms the page that holds the site. Gives the zoom that was in force, in percent; nothing when the host is no
// browser.
std::optional<int> SetBrowserZoom(IOleClientSite* site, int percent);
