#pragma once

#include "kxbase/KXMutex.h"
#include "os/Socket.h"

// Answers the sessions of one worker from one select a pass, as a system call for every idle socket would cost more
// than the video does. It watches the sockets that were asked about in the pass before, and takes a second question
// about a socket for the start of the next pass.
class SocketWatcher {
public:
    // In doubt true: the sockets do not block, so trying is harmless.
    bool MayBeReadable(os::SocketHandle socket);

private:
    CKXMutex m_lock;
    os::SocketSet m_asked;
    os::SocketSet m_watched;
    os::SocketSet m_readable;
};
