#include "CallbackList.h"
#include "kxbase/KXString.h"
#include "kxbase/KXThread.h"

CKXThreadPool::CKXThreadPool(size_t slotCount, std::string_view name, int level)
    : m_name(name.empty() ? KX_Format("KXTP_%p", static_cast<void*>(this))
                          : KX_Format("KXTP_%s", std::string(name).c_str())),
      m_level(level), m_workers(std::max<size_t>(slotCount, 1))
{
}

CKXThreadPool::~CKXThreadPool()
{
    // The workers are joined outside the lock, which their last callbacks may still need.
    std::vector<std::shared_ptr<CKXThreadWorker>> workers;
    CKXGuard guard(m_mutex);
    workers.swap(m_workers);
}

int CKXThreadPool::Attach(void* context, KXWorkerCallback callback)
{
    if (!context || !callback)
        return kBadArgument;
    CKXGuard guard(m_mutex);
    if (m_workers.empty())
        return kWrongState;
    for (const auto& worker : m_workers) {
        if (worker && worker->IsAttached(context, callback))
            return kAlreadyRegistered;
    }

    const auto load = [](const auto& worker) { return worker ? worker->GetAttachmentCount() : 0; };
    const auto slot = std::min_element(m_workers.begin(), m_workers.end(),
                                       [&](const auto& a, const auto& b) { return load(a) < load(b); });
    std::shared_ptr<CKXThreadWorker> worker = *slot;
    if (!worker) {
        const std::string name = KX_Format("%s_%d", m_name.c_str(), int(slot - m_workers.begin()));
        worker.reset(new CKXThreadWorker(name, 0, m_level), &CKXThread::Destroy);
    }
    const int result = worker->Attach(context, callback);
    if (result == kOk)
        *slot = worker;
    return result;
}

int CKXThreadPool::Detach(void* context, KXWorkerCallback callback, Wait wait)
{
    if (!context || !callback)
        return kBadArgument;
    std::shared_ptr<CKXThreadWorker> holder;
    {
        CKXGuard guard(m_mutex);
        const auto slot = std::find_if(m_workers.begin(), m_workers.end(), [&](const auto& worker) {
            return worker && worker->m_attachments->Remove({context, callback});
        });
        if (slot == m_workers.end())
            return kNotFound;
        holder = *slot;
        // Its end would wait for the running call: a worker that is not waited for stays until the pool goes.
        if (holder->GetAttachmentCount() == 0 && wait == Wait::ForRunningCall)
            slot->reset();
    }
    if (wait == Wait::ForRunningCall)
        holder->m_attachments->WaitFor({context, callback});
    return kOk;
}

int CKXThreadPool::PostToContext(void* context, int id, intptr_t value, std::shared_ptr<void> payload)
{
    if (!context || id == kMessageQuit)
        return kBadArgument;
    CKXGuard guard(m_mutex);
    for (const auto& worker : m_workers) {
        if (worker && worker->m_attachments->ContainsObject(context))
            return worker->PostToContext(context, id, value, std::move(payload));
    }
    return kNotFound;
}

std::shared_ptr<CKXThreadPool> CKXSharedPool::Acquire()
{
    std::lock_guard lock(m_mutex);
    std::shared_ptr<CKXThreadPool> pool = m_pool.lock();
    if (!pool) {
        pool = std::make_shared<CKXThreadPool>(m_slotCount, m_name, m_level);
        m_pool = pool;
    }
    return pool;
}
