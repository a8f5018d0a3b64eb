#include "KXNetSDK/manager/DeviceUrl.h"

#include "kxbase/KXText.h"

namespace {

constexpr std::string_view kCloudId = "/cloudid=";
constexpr std::string_view kCloudCredentials = "/authen=";

// At the first single slash; npos at the end of the path.
size_t EndOfCloudId(const std::string& path, size_t start)
{
    size_t slash = path.find('/', start);
    while (slash != path.npos && path.compare(slash, 2, "//") == 0)
        slash = path.find('/', slash + 2);
    return slash;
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
    return key + path.substr(0, EndOfCloudId(path, id + kCloudId.size()));
}

std::optional<CloudAddress> CloudAddressOf(const CKXUrl& url)
{
    const std::string& path = url.Path();
    const size_t id = path.find(kCloudId);
    if (id == path.npos)
        return std::nullopt;
    const size_t start = id + kCloudId.size();
    CloudAddress address{KX_Replaced(path.substr(start, EndOfCloudId(path, start) - start), "//", "/")};
    if (auto credentials = KX_TextAfter(std::string_view(path).substr(0, id), kCloudCredentials)) {
        address.user = KX_TakeUntil(*credentials, '&');
        address.password = *credentials;
    }
    return address;
}

std::string CloudSettingOf(std::string_view url, const std::string& key)
{
    const std::string_view rest = KX_TextAfter(url, key + "=[").value_or("");
    const size_t end = rest.find(']');
    return std::string(end == rest.npos ? "" : rest.substr(0, end));
}

std::optional<uint32_t> AccessProtocolOf(const CKXUrl& url)
{
    if (const auto value = KX_TextAfter(url.Path(), "ap="))
        return KX_LeadingNumber<uint32_t>(*value);
    return url.HasScheme("mrvs") ? kAccessSessions : kAccessLibrary;
}

int GetProtocol(const CKXUrl& url, uint32_t accessProtocols)
{
    if (!url.HasScheme("zuta"))
        return url.HasScheme("nimb") ? kAccessLibrary : kAccessSessions;
    const int asked = KX_NumberAfter(url.Path(), "/ap=").value_or(0);
    if (uint32_t(asked) & accessProtocols)
        return asked == (kAccessLibrary | kAccessSessions) ? int(kAccessSessions) : asked;
    return accessProtocols & kAccessSessions ? kAccessSessions : kAccessLibrary;
}
