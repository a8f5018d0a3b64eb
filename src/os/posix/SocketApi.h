/*
 * Names the POSIX side of the socket details that differ between systems, under the same names as
 * the Windows header, so that code including either can stay the same.
 */
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace os {

using NativeSocket = int;
// Sending to a closed connection then fails with EPIPE, where SIGPIPE would end the process.
inline constexpr int kSendFlags = MSG_NOSIGNAL;
inline constexpr int kShutdownBoth = SHUT_RDWR;
inline constexpr int kShutdownSending = SHUT_WR;

inline bool IsWouldBlock(int error)
{
    // EINPROGRESS is how a non-blocking connect says that it has begun.
    return error == EAGAIN || error == EINPROGRESS || error == EINTR;
}

inline void ForbidInheritance(NativeSocket socket)
{
    fcntl(socket, F_SETFD, FD_CLOEXEC);
}

inline void CloseNative(NativeSocket socket)
{
    close(socket);
}

} // namespace os
