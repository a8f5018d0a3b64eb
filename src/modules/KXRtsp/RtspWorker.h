#pragma once

#include "KXRtsp/SocketWatcher.h"
#include "kxbase/KXThread.h"

#include <memory>

// The one thread that serves every RTSP session, and what its sessions share. It lives while a client runs or a
// session ends, and goes with the last of them, perhaps on its own thread.
struct RtspWorker : std::enable_shared_from_this<RtspWorker> {
    static std::shared_ptr<RtspWorker> Acquire();

    SocketWatcher watcher;
    CKXThreadPool pool{1, "RTSPSocket", kLevelSocket};
};
