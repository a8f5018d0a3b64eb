#include "kxbase/KXSignal.h"

#include "CallbackList.h"

// An emission or a wait keeps this alive, as a callback may release the signal's owner.
struct IKXSignal::Shared {
    CKXMutex emissionLock;
    CKXCallbackList<KXSignalCallback> subscribers;
};

IKXSignal::IKXSignal() : m_shared(std::make_shared<Shared>()) {}

IKXSignal::~IKXSignal()
{
    Clear();
}

int IKXSignal::Connect(void* user, KXSignalCallback callback)
{
    if (!user || !callback)
        return kBadArgument;
    try {
        m_shared->subscribers.Add({user, callback});
    } catch (const std::bad_alloc&) {
        return kOutOfMemory;
    }
    return kOk;
}

int IKXSignal::Disconnect(void* user, KXSignalCallback callback)
{
    if (!user || !callback)
        return kBadArgument;
    const std::shared_ptr<Shared> shared = m_shared;
    const bool removed = shared->subscribers.Remove({user, callback});
    // A callback that has removed itself may still be running, and its user is about to be deleted all the same.
    shared->subscribers.WaitFor({user, callback});
    return removed ? kOk : kFailed;
}

void IKXSignal::Clear()
{
    m_shared->subscribers.RemoveAllAndWait();
}

int IKXSignal::Emit(void* sender, KXEvent code, void* data, intptr_t param)
{
    const std::shared_ptr<Shared> shared = m_shared;
    CKXGuard guard(shared->emissionLock);
    return shared->subscribers.Call(nullptr, sender, code, data, param);
}

int IKXSignal::EmitIf(const std::function<bool()>& isWanted, void* sender, KXEvent code, void* data, intptr_t param)
{
    const std::shared_ptr<Shared> shared = m_shared;
    CKXGuard guard(shared->emissionLock);
    return isWanted() ? shared->subscribers.Call(nullptr, sender, code, data, param) : 0;
}

int IKXSignal::GetCount() const
{
    return m_shared->subscribers.Count();
}

bool IKXSignal::IsEmittingHere() const
{
    return m_shared->subscribers.IsCallingHere();
}
