// What a URL says about the device that it names.
#pragma once

#include "kxbase/KXUrl.h"

#include <optional>

// The bits of a URL's "ap=" value: the ways in which the device may be spoken to.
enum ZUTAAccessProtocol : uint32_t { kAccessLibrary = 1, kAccessSessions = 2 };

// Whether the scheme is "nimb" or "mrvs"; and whether it is one of those or "zuta".
bool IsCloudUrl(const CKXUrl& url);
bool IsDeviceUrl(const CKXUrl& url);

// URLs with the same key share a device. Nothing for a foreign scheme, or a cloud URL without "/cloudid=".
std::optional<std::string> DeviceKeyOf(const CKXUrl& url);

// [/authen=USER[&PASSWORD]]/cloudid=ID, where "//" stands for a slash of the identifier. The credentials are the
// device's; those before the host are the cloud server's.
struct CloudAddress {
    std::string cloudId;
    std::string user;
    std::string password;
};
std::optional<CloudAddress> CloudAddressOf(const CKXUrl& url);
// The value of KEY=[VALUE]; empty when there is none.
std::string CloudSettingOf(std::string_view url, const std::string& key);

// Nothing when no number follows "ap=".
std::optional<uint32_t> AccessProtocolOf(const CKXUrl& url);
// The protocol number for a login at this URL, given the access protocols that the device's users have asked for.
int GetProtocol(const CKXUrl& url, uint32_t accessProtocols);

inline bool HasIpv6Host(const CKXUrl& url)
{
    return url.Host().find(':') != std::string::npos;
}
