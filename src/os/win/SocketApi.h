/*
 * Names the Winsock side of the details that the POSIX header of this name covers for its own
 * system.
 */
#pragma once

#include <winsock2.h>
#include <ws2tcpip.h>

namespace os {

using NativeSocket = SOCKET;
// Windows raises no signal when a connection is closed, so sending needs no flag.
inline constexpr int kSendFlags = 0;
inline constexpr int kShutdownBoth = SD_BOTH;
inline constexpr int kShutdownSending = SD_SEND;

inline bool IsWouldBlock(int error)
{
    // A non-blocking connect that has begun reports this error too.
    return error == WSAEWOULDBLOCK;
}

inline void ForbidInheritance(NativeSocket socket)
{
    SetHandleInformation(reinterpret_cast<HANDLE>(socket), HANDLE_FLAG_INHERIT, 0);
}

inline void CloseNative(NativeSocket socket)
{
    closesocket(socket);
}

} // namespace os
