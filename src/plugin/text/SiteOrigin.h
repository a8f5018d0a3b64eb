// Which site a page comes from, as the control tells sites apart: by scheme, host and port.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What a container that names no page is: a local program, which counts as one site of its own.
inline constexpr std::wstring_view kLocalProgramOrigin = L"local";

// "https://nvr.example:443" of "HTTPS://NVR.example/view.html?x": scheme and host in lower case, and the port always,
// that of the scheme when the URL names none. A URL with no host ("file:///C:/page.html", "about:blank") gives its
// scheme alone, "file:" or "about:", so that all such pages are one site. Nothing for a text that is no URL.
std::optional<std::wstring> KXOriginOf(std::wstring_view url);

// A plain folder name for the site, the same for the same origin and different for different ones:
// "https_nvr.example_443". Letters, digits, "." and "-" of the host stay; every other character becomes "~" and
// its code in hex.
std::wstring KXSiteFolderName(std::wstring_view origin);

// The origins of a list that an administrator wrote, separated by blanks, commas or semicolons. Nothing when an
// item is no URL, so that a mistyped list allows no one by accident rather than everyone.
std::optional<std::vector<std::wstring>> KXParseSiteList(std::wstring_view list);
