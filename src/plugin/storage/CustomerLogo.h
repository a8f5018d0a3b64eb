#pragma once

#include <optional>
#include <string>

// The path of the customer's logo below the control's folder, which is downloaded unless it is there already. The file
// is missing when that failed. Nothing for a URL that is no picture on the web, or a customer that is no folder name.
std::optional<std::wstring> FetchCustomerLogo(const std::wstring& url, const std::wstring& customer);
