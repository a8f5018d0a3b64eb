// Non-blocking TCP. No operation waits longer than its caller says, since one thread serves many sockets. There is
// no lock: a socket belongs to one thread at a time. "Would block" is never an error, but the result 0.
#pragma once

#include "kxbase/KXResult.h"
#include "kxbase/KXSocketAddress.h"
#include "kxbase/KXString.h"

#include <array>
#include <memory>

// A bound, non-blocking TCP socket, or a closed one. The address that it got is written back.
os::Socket TCPOpen(CKXSocketAddress* local);
int KX_SetNonBlocking(os::SocketHandle socket, bool blocking);

// The sets of one select that does not wait.
class CKXSocketSET : public CKXObject {
public:
    static constexpr size_t kCapacity = 64;

    int Add(os::SocketHandle socket, bool wantWrite);
    int Select();

    os::SocketSet readable;
    os::SocketSet writable;
    os::SocketSet failed;

private:
    size_t m_additions = 0;
};

// Where TLS would go. There is none, so it never reports ready and a socket that has it never opens.
class CKXSsl : public CKXObject {
public:
    static constexpr int kSendWouldBlock = -1;
    static constexpr int kSendBroken = -2;

    virtual void Enable(bool) {}
    virtual bool IsSecure() const { return false; }
    virtual void SetSocket(os::SocketHandle socket) { m_socket = socket; }
    virtual bool IsReady() const { return IsSecure() && !m_failed; }
    virtual void Reset();
    virtual int Send(const void* data, int length);
    virtual int Recv(void* buffer, int size);
    virtual void SetFiles(const char* first, const char* second, const char* third);

private:
    os::SocketHandle m_socket = os::kNoSocket;
    bool m_failed = false;
    std::array<std::string, 3> m_files;
};

class CKXSocket : public CKXObject {
public:
    virtual bool IsOpen() const { return m_socket.IsOpen(); }
    virtual int Open(const std::string& /*host*/, uint16_t /*port*/) { return kFailed; }
    virtual int Close();

    // These four fail while the socket is open.
    virtual int SetLocalPort(uint16_t port);
    virtual int SetLocalHost(const std::string& host);
    virtual int SetLocalAddress(const CKXSocketAddress& address);
    virtual int SetLocalAdapter(const std::string& name, int family);

    virtual int SetBlocking(bool blocking) { return KX_SetNonBlocking(Handle(), blocking); }
    virtual int Send(const void* /*data*/, int /*length*/, int /*milliseconds*/) { return kFailed; }
    virtual int ReservedA(intptr_t, intptr_t) { return kFailed; }
    virtual int QueueSend(const CKXString* /*bytes*/) { return kFailed; }
    virtual int Recv(void* /*buffer*/, int /*size*/, int /*milliseconds*/) { return kFailed; }
    // Returns the new highest handle.
    virtual os::SocketHandle FillSelectSets(os::SocketHandle& highest, os::SocketSet* readable, os::SocketSet* writable,
                                            os::SocketSet* failed, bool forceWrite);
    virtual bool HasPendingSend() const { return false; }
    virtual int FlushPending(const os::SocketSet* /*writable*/) { return kFailed; }
    virtual int RecvReady(const os::SocketSet* /*readable*/, void* /*buffer*/, int /*size*/) { return kFailed; }
    virtual int ReservedB(intptr_t, intptr_t) { return kFailed; }
    virtual int RecvToBuffer(const os::SocketSet* /*readable*/) { return kFailed; }
    virtual CKXString* GetSendBuffer() { return nullptr; }
    virtual CKXString* GetRecvBuffer() { return nullptr; }

    os::SocketHandle Handle() const { return m_socket.Handle(); }
    const os::Socket& Socket() const { return m_socket; }
    const CKXSocketAddress& LocalAddress() const { return m_local; }
    const CKXSocketAddress& RemoteAddress() const { return m_remote; }

protected:
    CKXSocketAddress m_local;
    CKXSocketAddress m_remote;
    os::Socket m_socket;
};

// An operation that takes a set of ready sockets asks the system itself when given none.
class CKXSocketTCP : public CKXSocket {
public:
    static constexpr int kBufferSize = 32768;

    CKXSocketTCP();
    ~CKXSocketTCP() override;

    // 0 means connected or connecting; the owner learns which from the write and exception sets.
    int Open(const std::string& host, uint16_t port) override;
    // Empties the pending bytes but keeps the received ones.
    int Close() override;
    // The bytes sent, kTimeout or kSendFailed.
    int Send(const void* data, int length, int milliseconds) override;
    int QueueSend(const CKXString* bytes) override;
    // The bytes received, 0 at the time-out, or kFailed, also when the peer closed.
    int Recv(void* buffer, int size, int milliseconds) override;
    bool HasPendingSend() const override;
    int FlushPending(const os::SocketSet* writable) override;
    int RecvReady(const os::SocketSet* readable, void* buffer, int size) override;
    // After receiving something, the number of bytes held. The buffer never grows by itself.
    int RecvToBuffer(const os::SocketSet* readable) override;
    CKXString* GetSendBuffer() override { return &m_pending; }
    CKXString* GetRecvBuffer() override { return &m_received; }

    virtual int Accept(os::SocketHandle listener);
    virtual int ConnectAsync(const std::string& host, uint16_t port, bool blocking);
    virtual int Connect(const std::string& host, uint16_t port, bool blocking, int milliseconds);
    virtual int EnableSsl(bool enable);
    virtual int SetSslFiles(const char* first, const char* second, const char* third);
    virtual int SendReady(const os::SocketSet* writable, const void* data, int length);
    virtual int MoveTo(CKXSocketTCP* other);

private:
    bool Prepare(const std::string& host, uint16_t port);
    bool AwaitConnection(int milliseconds);
    int SendOnce(const void* data, int length);
    int ReceiveOnce(void* buffer, int size);

    CKXString m_pending;
    CKXString m_received;
    std::unique_ptr<CKXSsl> m_ssl;
};
