#include "kxbase/KXSocketAddress.h"

#include "kxbase/KXResult.h"
#include "kxbase/KXString.h"

namespace {

std::optional<os::Family> ToFamily(int number)
{
    switch (number) {
    case kFamilyIPv4: return os::Family::V4;
    case kFamilyIPv6: return os::Family::V6;
    default: return std::nullopt;
    }
}

} // namespace

int CKXSocketAddress::Set(const std::optional<os::SocketAddress>& address)
{
    m_address = address;
    return m_address ? kOk : kFailed;
}

bool CKXSocketAddress::SetFamily(int family)
{
    const auto known = ToFamily(family);
    if (known)
        m_address = os::SocketAddress(*known);
    return known.has_value();
}

int CKXSocketAddress::Resolve(const std::string& host)
{
    return Set(os::SocketAddress::Resolve(host));
}

int CKXSocketAddress::SetPort(uint16_t port)
{
    return m_address ? Set(m_address->WithPort(port)) : kFailed;
}

int CKXSocketAddress::SetRaw(const void* record, int length)
{
    return Set(os::SocketAddress::FromRecord(record, length > 0 ? length : 0)) == kOk ? kOk : kBadArgument;
}

int CKXSocketAddress::FromSocketName(os::SocketHandle socket)
{
    return Set(os::LocalAddress(socket));
}

int CKXSocketAddress::FromPeerName(os::SocketHandle socket)
{
    return Set(os::PeerAddress(socket));
}

int CKXSocketAddress::FromAdapter(const std::string& name, int family)
{
    const auto known = ToFamily(family);
    return known ? Set(os::SocketAddress::OfAdapter(name, *known)) : kNotSupported;
}

int CKXSocketAddress::ToString(CKXString& out) const
{
    return m_address && out.AppendText(m_address->ToString().c_str()) > 0 ? kOk : kFailed;
}
