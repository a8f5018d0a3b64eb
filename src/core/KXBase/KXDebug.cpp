#include "kxbase/KXDebug.h"

#include "CountedService.h"
#include "DebugHub.h"

using DebugService = CKXCountedService<IKXDebug>;

int IKXDebug::Publish(const char* text, int length)
{
    m_signal.Emit(this, KXEvent::LogLine, const_cast<char*>(text), reinterpret_cast<intptr_t>(&length));
    return kOk;
}

int KX_DebugInit()
{
    return DebugService::Instance().AddUser();
}

int KX_DebugUninit()
{
    std::shared_ptr<IKXDebug> ended;
    const int users = DebugService::Instance().RemoveUser(ended);
    // A thread that is logging may hold the hub a moment longer; its worker is to be gone when this returns.
    if (ended)
        ended->StopWorker();
    return users;
}

std::shared_ptr<IKXDebug> KX_GetDebugHub()
{
    return DebugService::Instance().Get();
}

void KX_PublishLogText(const char* text, int length)
{
    if (const std::shared_ptr<IKXDebug> hub = KX_GetDebugHub())
        hub->Publish(text, length);
}
