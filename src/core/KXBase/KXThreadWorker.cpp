#include "CallbackList.h"
#include "kxbase/KXThread.h"
#include "kxbase/KXTime.h"

CKXThreadWorker::CKXThreadWorker(std::string_view name, size_t stackSize, int level)
    : CKXThread(name, stackSize, level), m_attachments(std::make_unique<CKXCallbackList<KXWorkerCallback>>())
{
    Start();
}

CKXThreadWorker::~CKXThreadWorker()
{
    Stop();
}

int CKXThreadWorker::Attach(void* context, KXWorkerCallback callback)
{
    if (!context || !callback)
        return kBadArgument;
    // A worker whose thread could not be made would never call back.
    if (!IsRunning())
        return kFailed;
    try {
        if (!m_attachments->Add({context, callback}))
            return kWrongState;
    } catch (const std::bad_alloc&) {
        KX_REPORT_FAILURE("CKXThreadWorker::Attach");
        return kOutOfMemory;
    }
    KXPostMessage(kMessageAttached, context);
    return kOk;
}

int CKXThreadWorker::Detach(void* context, KXWorkerCallback callback)
{
    if (!context || !callback)
        return kBadArgument;
    const bool removed = m_attachments->Remove({context, callback});
    m_attachments->WaitFor({context, callback});
    return removed ? kOk : kFailed;
}

bool CKXThreadWorker::IsAttached(void* context, KXWorkerCallback callback) const
{
    return context && m_attachments->Contains({context, callback});
}

int CKXThreadWorker::GetAttachmentCount() const
{
    return m_attachments->Count();
}

int CKXThreadWorker::PostToContext(void* context, int id, intptr_t value, std::shared_ptr<void> payload)
{
    if (!context || id == kMessageQuit)
        return kBadArgument;
    return m_attachments->ContainsObject(context) ? KXPostMessage(id, context, value, std::move(payload)) : kNotFound;
}

int CKXThreadWorker::Run()
{
    int wait = 0;
    while (IsRunning()) {
        CKXMessageT message;
        if (GetMessage(message, wait) == kOk) {
            if (message.id == kMessageQuit)
                break;
            Dispatch(message);
        }
        // A context that destroyed itself and this worker in its message is gone; no pass may reach it.
        if (!IsRunning())
            break;
        wait = OnIdle();
    }
    return kOk;
}

void CKXThreadWorker::Dispatch(const CKXMessageT& message)
{
    int ignoredWait = kDefaultWait;
    if (message.object)
        m_attachments->Call(message.object, &message, KX_GetTickMs(), &ignoredWait);
}

int CKXThreadWorker::OnIdle()
{
    int wait = kDefaultWait;
    m_attachments->Call(nullptr, static_cast<const CKXMessageT*>(nullptr), KX_GetTickMs(), &wait);
    return std::max(wait, 0);
}
