#include "kxbase/KXUrl.h"

#include "kxbase/KXResult.h"
#include "kxbase/KXText.h"

#include <algorithm>

namespace {

constexpr std::string_view kSchemeEnd = "://";
constexpr std::string_view kCloudCredentials = "/authen=";
constexpr std::string_view kMask = "***";

uint16_t DefaultPort(std::string_view scheme)
{
    constexpr struct {
        std::string_view name;
        bool isPrefix;
        uint16_t port;
    } kPorts[] = {{"http", false, 80}, {"ws", false, 80},    {"https", false, 443}, {"wss", false, 443},
                  {"rtsp", true, 554}, {"rtmp", true, 1935}, {"zuta", true, 34567}};
    for (const auto& entry : kPorts) {
        if (entry.isPrefix ? KX_StartsWithNoCase(scheme, entry.name) : KX_EqualNoCase(scheme, entry.name))
            return entry.port;
    }
    return 0;
}

// The first "@" that is not half of a "@@".
size_t FindCredentialsEnd(std::string_view authority)
{
    size_t at = authority.find('@');
    while (at != authority.npos && authority.substr(at).starts_with("@@"))
        at = authority.find('@', at + 2);
    return at;
}

// The last "@" that is not half of a "@@", before `end`: of a run of them, the last one when the run is odd.
size_t FindLastSingleAt(std::string_view text, size_t start, size_t end)
{
    size_t single = std::string_view::npos;
    for (size_t at = text.find('@', start); at < end; at = text.find('@', at)) {
        const size_t run = std::min(text.find_first_not_of('@', at), end) - at;
        if (run % 2 == 1)
            single = at + run - 1;
        at += run;
    }
    return single;
}

bool IsLocalFileScheme(std::string_view url)
{
    return KX_StartsWithNoCase(url, "filer://") || KX_StartsWithNoCase(url, "filew://");
}

} // namespace

// A user name may hold "/", "@" and ":", and a mistyped password any character, so this masks more than Parse would
// take for one: everything from the first ":" of the user information to the last lone "@" before the cloud
// credentials. A local file's path may hold "C:" and "@" and names no login, so there the "@" must end the authority.
std::string KX_MaskUrl(std::string_view url)
{
    std::string masked(url);
    const size_t cloud = masked.find(kCloudCredentials);
    if (cloud != masked.npos)
        masked.replace(cloud + kCloudCredentials.size(), masked.npos, kMask);
    const size_t schemeEnd = masked.find(kSchemeEnd);
    const size_t start = schemeEnd == masked.npos ? 0 : schemeEnd + kSchemeEnd.size();
    const size_t end = IsLocalFileScheme(masked) ? masked.find('/', start) : cloud;
    const size_t at = FindLastSingleAt(masked, start, std::min(end, masked.size()));
    const size_t colon = masked.find(':', start);
    if (at != masked.npos && colon < at)
        masked.replace(colon + 1, at - colon - 1, kMask);
    return masked;
}

int CKXUrl::Parse(std::string_view text)
{
    // The text may be one of this object's own.
    const std::string url(KX_TrimLeft(text));
    Clear();
    const size_t schemeEnd = url.find(kSchemeEnd);
    // A line break would reach the head of a request as a line of the page's choosing.
    if (schemeEnd == url.npos || schemeEnd == 0 || url.find_first_of("\r\n") != url.npos)
        return kBadArgument;

    const std::string_view rest = std::string_view(url).substr(schemeEnd + kSchemeEnd.size());
    const std::string_view authority = rest.substr(0, rest.find('/'));
    m_scheme = url.substr(0, schemeEnd);
    m_path = authority.size() < rest.size() ? rest.substr(authority.size()) : "/";
    m_hostAndPort = TakeCredentials(authority);
    if (!SplitHostAndPort()) {
        Clear();
        return kBadArgument;
    }
    if (m_port == 0)
        m_port = DefaultPort(m_scheme);
    Rebuild();
    return kOk;
}

std::string_view CKXUrl::TakeCredentials(std::string_view authority)
{
    const size_t end = FindCredentialsEnd(authority);
    if (end == authority.npos)
        return authority;
    std::string_view credentials = authority.substr(0, end);
    m_user = KX_TakeUntil(credentials, ':');
    m_writtenPassword = credentials;
    m_password = KX_Replaced(credentials, "@@", "@");
    return authority.substr(end + 1);
}

bool CKXUrl::SplitHostAndPort()
{
    const size_t bracket = m_hostAndPort.find(']');
    const size_t colon = m_hostAndPort.find(':', bracket == m_hostAndPort.npos ? 0 : bracket);
    m_host = m_hostAndPort.substr(0, colon);
    if (colon == m_hostAndPort.npos)
        return true;
    const std::string_view digits = std::string_view(m_hostAndPort).substr(colon + 1);
    const auto port = KX_LeadingNumber<uint16_t>(digits);
    m_port = port.value_or(0);
    return port || digits.find_first_of("0123456789") != 0;
}

void CKXUrl::Rebuild()
{
    std::string credentials = m_user;
    if (!m_writtenPassword.empty())
        credentials += ":" + m_writtenPassword;
    if (!credentials.empty())
        credentials += '@';
    const std::string start = m_scheme + std::string(kSchemeEnd);
    m_full = start + credentials + m_hostAndPort + m_path;
    m_plain = start + m_hostAndPort + m_path;
}

int CKXUrl::Copy(const CKXUrl& other)
{
    *this = other;
    return kOk;
}

int CKXUrl::SetAuth(std::string_view user, std::string_view password)
{
    if (IsEmpty())
        return kWrongState;
    if (user != m_user || password != m_password) {
        m_user = user;
        m_password = password;
        m_writtenPassword = KX_Replaced(m_password, "@", "@@");
        Rebuild();
    }
    return kOk;
}

int CKXUrl::SetHost(std::string_view host, uint16_t port)
{
    if (IsEmpty())
        return kWrongState;
    if (host != m_host || port != m_port) {
        m_host = host;
        m_port = port;
        m_hostAndPort = m_host + ":" + std::to_string(port);
        Rebuild();
    }
    return kOk;
}

bool CKXUrl::HasScheme(std::string_view scheme) const
{
    return KX_EqualNoCase(m_scheme, scheme);
}
