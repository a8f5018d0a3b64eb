#include "kxbase/KXSocket.h"

#include "kxbase/KXLog.h"

#include <algorithm>

os::Socket TCPOpen(CKXSocketAddress* local)
{
    if (!local || !local->Get())
        return {};
    os::Socket socket = os::Socket::Tcp(local->Get()->GetFamily());
    if (!socket.IsOpen()) {
        KX_Log("TCPOpen: socket failed( error = %d)\n", os::LastSocketError());
    } else if (!socket.SetReuseAddress()) {
        KX_Log("TCPOpen: setsockopt failed( error = %d)\n", os::LastSocketError());
    } else if (!socket.Bind(*local->Get())) {
        const int error = os::LastSocketError();
        KX_Log("TCPOpen: bind failed( error = %d, addr = %s)\n", error, local->Get()->ToString().c_str());
    } else if (local->FromSocketName(socket.Handle()) == kOk) {
        return socket;
    }
    return {};
}

int KX_SetNonBlocking(os::SocketHandle socket, bool blocking)
{
    return socket != os::kNoSocket && os::SetBlocking(socket, blocking) ? kOk : kFailed;
}

int CKXSocketSET::Add(os::SocketHandle socket, bool wantWrite)
{
    if (socket == os::kNoSocket)
        return kNullObject;
    if (m_additions == kCapacity)
        return kFull;
    ++m_additions;
    failed.Add(socket);
    readable.Add(socket);
    if (wantWrite)
        writable.Add(socket);
    return kOk;
}

int CKXSocketSET::Select()
{
    return m_additions == 0 ? kWrongState : os::Select(&readable, &writable, &failed, 0);
}

void CKXSsl::Reset()
{
    m_socket = os::kNoSocket;
    m_failed = false;
}

int CKXSsl::Send(const void* data, int length)
{
    const int sent = IsSecure() ? os::kSocketError : os::Send(m_socket, data, length);
    return sent >= 0 ? sent : sent == os::kWouldBlock ? kSendWouldBlock : kSendBroken;
}

int CKXSsl::Recv(void* buffer, int size)
{
    const int received = IsSecure() ? os::kSocketError : os::Receive(m_socket, buffer, size);
    return received > 0 ? received : received == os::kWouldBlock ? 0 : kFailed;
}

void CKXSsl::SetFiles(const char* first, const char* second, const char* third)
{
    auto file = m_files.begin();
    for (const char* text : {first, second, third}) {
        if (text)
            *file = text;
        ++file;
    }
}

int CKXSocket::Close()
{
    if (!m_socket.IsOpen())
        return kFailed;
    m_socket.Close();
    return kOk;
}

int CKXSocket::SetLocalPort(uint16_t port)
{
    if (IsOpen())
        return kFailed;
    m_local.SetPort(port);
    return kOk;
}

int CKXSocket::SetLocalHost(const std::string& host)
{
    if (IsOpen())
        return kFailed;
    m_local.Resolve(host);
    return kOk;
}

int CKXSocket::SetLocalAddress(const CKXSocketAddress& address)
{
    if (IsOpen())
        return kFailed;
    m_local.Copy(address);
    return kOk;
}

int CKXSocket::SetLocalAdapter(const std::string& name, int family)
{
    if (IsOpen())
        return kFailed;
    if (!name.empty())
        return m_local.FromAdapter(name, family);
    m_local.SetFamily(family);
    return kOk;
}

os::SocketHandle CKXSocket::FillSelectSets(os::SocketHandle& highest, os::SocketSet* readable, os::SocketSet* writable,
                                           os::SocketSet* failed, bool forceWrite)
{
    if (!IsOpen())
        return os::kNoSocket;
    for (os::SocketSet* set : {readable, forceWrite || HasPendingSend() ? writable : nullptr, failed}) {
        if (set && set->Size() < CKXSocketSET::kCapacity)
            set->Add(Handle());
    }
    return highest = std::max(highest, Handle());
}
