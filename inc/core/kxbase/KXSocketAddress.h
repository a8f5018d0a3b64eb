#pragma once

#include "kxbase/KXObject.h"
#include "os/Socket.h"

#include <optional>
#include <string>

class CKXString;

// Winsock's numbers for the address families, on every platform.
inline constexpr int kFamilyIPv4 = 2;
inline constexpr int kFamilyIPv6 = 23;

// A socket address that may be empty, as it is after any operation that failed. A new one is IPv4's 0.0.0.0:0.
class CKXSocketAddress : public CKXObject {
public:
    bool SetFamily(int family);
    int Resolve(const std::string& host);
    int SetPort(uint16_t port);
    uint16_t GetPort() const { return m_address ? m_address->Port() : 0; }
    int SetRaw(const void* record, int length);
    void Copy(const CKXSocketAddress& other) { m_address = other.m_address; }
    int FromSocketName(os::SocketHandle socket);
    int FromPeerName(os::SocketHandle socket);
    int FromAdapter(const std::string& name, int family);
    int ToString(CKXString& out) const;

    const std::optional<os::SocketAddress>& Get() const { return m_address; }
    int Set(const std::optional<os::SocketAddress>& address);

private:
    std::optional<os::SocketAddress> m_address = os::SocketAddress();
};
