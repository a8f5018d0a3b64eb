#pragma once

#include "kxbase/KXCallback.h"
#include "kxbase/KXEvent.h"
#include "kxbase/KXObject.h"
#include "kxbase/KXResult.h"

#include <cstdint>
#include <functional>
#include <memory>

// The result is ignored. Data belongs to the emitter and lasts for the call.
using KXSignalCallback = int (*)(void* user, void* sender, KXEvent code, void* data, intptr_t param);

// Calls its subscribers on the emitting thread. Emissions of different threads never overlap. A callback may emit,
// connect, disconnect, and even destroy the signal.
class IKXSignal : public CKXObject {
public:
    IKXSignal();
    ~IKXSignal() override;
    IKXSignal(const IKXSignal&) = delete;
    IKXSignal& operator=(const IKXSignal&) = delete;

    // kBadArgument when either is null. Connecting a pair again changes nothing.
    int Connect(void* user, KXSignalCallback callback);
    // kFailed when the pair is not subscribed. Waits for a call of the pair that runs on another thread, so the
    // caller must hold no lock that the callback takes.
    int Disconnect(void* user, KXSignalCallback callback);
    // Disconnects everyone.
    void Clear();

    // Returns the number of callbacks called.
    int Emit(void* sender, KXEvent code, void* data = nullptr, intptr_t param = 0);
    // Emits only when the condition still holds once this thread's turn to emit has come: what a stop made from
    // inside the emission that this one waited for is not to hear.
    int EmitIf(const std::function<bool()>& isWanted, void* sender, KXEvent code, void* data = nullptr,
               intptr_t param = 0);
    int GetCount() const;
    // Whether this thread is inside an emission: another thread that would emit meanwhile waits for it.
    bool IsEmittingHere() const;

private:
    struct Shared;
    const std::shared_ptr<Shared> m_shared;
};
