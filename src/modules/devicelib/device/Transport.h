// The entries through which the manager reaches the network, and above all the login.
#pragma once

#include "devicelib/device/Device.h"
#include "devicelib/net/LinkListener.h"

namespace GX_LIB {

struct DvrLoginParams {
    std::string host;
    uint16_t port = 0;
    // Without them the peer is a name server, or with `device` the login only adds sub-links.
    std::optional<DvrCredentials> credentials;
    int loginType = kLoginTcp;
    bool skipsProbe = false;
    std::unique_ptr<CTcpSocket> registeredLink; // for kLoginRegistered
    std::string relayId;                        // for kLoginRelay
    DvrStateHook stateHook;
    KXPtr<CDvrDevice> device;
    int waitMs = 0; // for each answer
    bool autoReconnect = false;
    uint8_t loginOption = 0;
    LinkKeys keys;
};

// Blocks, so it is not for the network worker. A failure gives no device, and an error that may be 0.
KXPtr<CDvrDevice> DvrTransportLogin(DvrLoginParams params, int& loginError);
// None when the address cannot be listened on.
std::unique_ptr<CLinkListener> DvrTransportListen(const std::string& address, uint16_t port,
                                                  ServerLinkCallback onState);

bool DvrTransportStart();
void DvrTransportStop();
void DvrTransportSetValue(int connectTimeoutMs);

// The client's identifier, which every login and re-login carries.
void DvrSetCustomId(std::string_view text);
std::string DvrGetCustomId();

// Listeners and links close when their owner lets go of them, so they need no entries.
struct DvrTransportTable {
    decltype(&DvrTransportLogin) login = &DvrTransportLogin;
    decltype(&DvrTransportListen) listen = &DvrTransportListen;
    bool (*start)() = &DvrTransportStart;
    void (*stop)() = &DvrTransportStop;
    void (*setConnectTimeout)(int milliseconds) = &DvrTransportSetValue;
};
inline constexpr DvrTransportTable kTransportTable;

} // namespace GX_LIB
