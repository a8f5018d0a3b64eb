// The one thread, the network worker, that serves every socket of the library.
#pragma once

#include "os/Socket.h"

#include <memory>

namespace GX_LIB {

// Called on the network worker.
class IOListener {
public:
    struct Interest {
        bool read = false;
        bool write = false;
    };
    virtual Interest GetInterest() = 0;
    // The socket is ready: receive through this buffer, and send what waits.
    virtual void OnRead(std::span<uint8_t> buffer) = 0;

protected:
    ~IOListener() = default;
};

struct CPerHandleData {
    // Shared with the worker, so that the socket's number is not reused while the worker waits on it.
    std::shared_ptr<os::Socket> socket;
    IOListener* listener = nullptr;
};

class CNetManager {
public:
    // Starting twice keeps one worker.
    static bool Init();
    static void Uninit();

    // Both wait for the worker's running pass, so the caller must hold no lock that a listener takes.
    static bool AddHandle(CPerHandleData record);
    static void RemoveHandle(const IOListener& listener);

    // These give 0 without a manager.
    static uint16_t NextPort();
    static int NextConnection();
};

} // namespace GX_LIB
