// The customer's logo, which the views show while they have no video.
#pragma once

#include "plugin/storage/ReadCheck.h"

#include <chrono>
#include <optional>
#include <stop_token>
#include <string>

// A fetch that is slower than this is refused.
inline constexpr std::chrono::milliseconds kLogoFetchTime{10000};

// Whether the URL names a picture on the web and the customer is a plain name.
bool KXIsLogoRequest(const std::wstring& url, const std::wstring& customer);
// The logo that is there already: one installed beside the control, which is used as it stands and never replaced,
// or the one that was fetched for the site before.
std::optional<std::wstring> KXPresentCustomerLogo(const SiteFiles& site, const std::wstring& url,
                                                  const std::wstring& customer);
// Fetches the logo into the site's own folder of pictures; never on the page's thread, for it waits up to
// kLogoFetchTime. Only a picture of the sizes that the views decode is stored (its file and its header's size are
// judged before anything is written). The stored path, or nothing.
std::optional<std::wstring> KXStoreCustomerLogo(const SiteFiles& site, const std::wstring& url,
                                                const std::wstring& customer, std::stop_token stop);
