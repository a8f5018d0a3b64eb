#include "KXNetSDK/manager/DeviceUrl.h"

#include "kxbase/KXText.h"

namespace {

constexpr std::string_view kCloudId = "/cloudid=";
constexpr std::string_view kCloudCredentials = "/authen=";

std::string WithoutCloudCredentials(std::string key)
{
    const size_t first = key.find(kCloudCredentials);
    const size_t last = key.find(kCloudId, first);
    if (last != key.npos)
        key.erase(first, last - first);
    return key;
}

} // namespace

bool IsCloudUrl(const CKXUrl& url)
{
    return url.HasScheme("nimb") || url.HasScheme("mrvs");
}

bool IsDeviceUrl(const CKXUrl& url)
{
    return url.HasScheme("zuta") || IsCloudUrl(url);
}

std::optional<std::string> DeviceKeyOf(const CKXUrl& url)
{
    if (!IsDeviceUrl(url))
        return std::nullopt;
    std::string key = url.Scheme() + "://";
    if (!url.User().empty())
        key += url.User() + (url.WrittenPassword().empty() ? "" : ":") + url.WrittenPassword() + '@';
    key += url.Host() + ':' + std::to_string(url.Port());
    if (!IsCloudUrl(url))
        return key;

    const std::string& path = url.Path();
    const size_t id = path.find(kCloudId);
    if (id == path.npos)
        return std::nullopt;
    return key + path.substr(0, path.find('/', id + kCloudId.size()));
}

bool IsSameDeviceKey(const std::string& first, const std::string& second)
{
    return first == second ||
           (IsCloudUrl(CKXUrl(second)) && WithoutCloudCredentials(first) == WithoutCloudCredentials(second));
}

std::optional<uint32_t> AccessProtocolOf(const CKXUrl& url)
{
    if (const auto value = KX_TextAfter(url.Path(), "ap="))
        return KX_LeadingNumber<uint32_t>(*value);
    return url.HasScheme("mrvs") ? kAccessSessions : kAccessLibrary;
}

int LoginProtocolOf(const CKXUrl& url, uint32_t accessProtocols)
{
    if (!url.HasScheme("zuta"))
        return url.HasScheme("nimb") ? kAccessLibrary : kAccessSessions;
    const int asked = KX_NumberAfter(url.Path(), "/ap=").value_or(0);
    if (uint32_t(asked) & accessProtocols)
        return asked == (kAccessLibrary | kAccessSessions) ? int(kAccessSessions) : asked;
    return accessProtocols & kAccessSessions ? kAccessSessions : kAccessLibrary;
}
