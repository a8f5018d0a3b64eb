#include "KXRtsp/RtspWorker.h"

#include <mutex>

std::shared_ptr<RtspWorker> RtspWorker::Acquire()
{
    static os::Mutex mutex;
    static std::weak_ptr<RtspWorker> shared;
    const std::lock_guard lock(mutex);
    std::shared_ptr<RtspWorker> worker = shared.lock();
    if (!worker)
        shared = worker = std::make_shared<RtspWorker>();
    return worker;
}
