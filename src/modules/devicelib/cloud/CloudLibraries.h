// The entry points of the two cloud libraries, all cdecl. The system counts the users of a loaded library.
#pragma once

#include "os/Library.h"

#include <cstdint>

namespace GX_LIB {

// Wide enough for a library that writes back a whole word; the port is its low half.
using CloudPortWord = uint32_t;

// NpcMpiMonTsp.dll
struct P2PLibrary {
    // False when the library or one of its entry points is missing; none may be called then.
    bool Load();

    os::Library module;
    void* (*createServer)(const char* host, uint16_t port, const char* user, const char* password, int) = nullptr;
    void (*destroyServer)(void* server) = nullptr;
    int (*addPort)(void* server, const char* id, int channel, CloudPortWord* port, int timeoutMs) = nullptr;
    void (*delPort)(void* server, uint16_t port) = nullptr;
    void (*setConnectSpecServer)(int isOn) = nullptr;
    void (*clearList)(void* server) = nullptr;
    void (*addDevice)(void* server, const char* id) = nullptr;
    int (*requestStates)(void* server, int32_t* query, int timeoutMs) = nullptr;
    int (*getState)(void* server, const char* id, int* state) = nullptr;
};

// MRVCloud.dll
struct MrvLibrary {
    bool Load();

    os::Library module;
    void (*init)() = nullptr;
    void (*uninit)() = nullptr;
    void (*setConfig)(const char* section, const char* key, const char* value) = nullptr;
    int (*start)() = nullptr;
    void (*stop)() = nullptr;
    void (*setSubStateCallback)(void (*)(int state, void* user), void* user) = nullptr;
    void (*setQueryServerCallback)(int, int, void (*)(intptr_t, intptr_t, void* user), void* user) = nullptr;
    void (*setInvalidIdCallback)(void (*)(intptr_t value, void* user), void* user) = nullptr;
    int (*addPort)(const char* id, int channel, CloudPortWord* port, int timeoutMs) = nullptr;
    void (*delPort)(uint16_t port) = nullptr;
    int (*subscribe)(const char* ids) = nullptr;
    int (*getIdState)(const char* id) = nullptr;
    int (*getUstState)() = nullptr;
};

} // namespace GX_LIB
