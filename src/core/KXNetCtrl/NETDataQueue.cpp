#include "KXNetCtrl/NETDataQueue.h"

#include "KXNetCtrl/NETLiveQueue.h"
#include "KXNetCtrl/NETLiveQueueWifi.h"
#include "KXNetCtrl/NETQueDelay.h"
#include "KXNetCtrl/NETQueNormal.h"

int INETDataQueue::GetKeyFrame(KXPtr<CPacket>& packet) const
{
    CKXGuard guard(m_lock);
    packet = m_keyFrame;
    return kOk;
}

bool INETDataQueue::IsRunning() const
{
    CKXGuard guard(m_lock);
    return m_running;
}

bool INETDataQueue::IsStarved() const
{
    CKXGuard guard(m_lock);
    return !m_pending && GetCount(false) == 0;
}

int KX_CreateDataQueue(std::unique_ptr<INETDataQueue>& queue, int kind)
{
    queue.reset();
    switch (kind) {
    case kQueueRealTime:
    case kQueuePaced: queue = std::make_unique<INETLiveQueue>(kind == kQueuePaced); break;
    case kQueueDelay: queue = std::make_unique<INETQueDelay>(); break;
    case kQueueWeakLink: queue = std::make_unique<INETLiveQueueWifi>(); break;
    case kQueueNormal: queue = std::make_unique<INETQueNormal>(); break;
    default: return kNotSupported;
    }
    return kOk;
}
