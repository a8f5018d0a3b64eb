#pragma once

#include "kxbase/KXSignal.h"
#include "kxbase/KXThread.h"

// The debug hub: while it exists, it emits every finished log text as KXEvent::LogLine.
class IKXDebug : public CKXObject {
public:
    int Publish(const char* text, int length);
    IKXSignal& Signal() { return m_signal; }
    void StopWorker() { m_worker.Stop(); }

private:
    IKXSignal m_signal;
    CKXThreadWorker m_worker{"IKXDebugThread", 0, kLevelPool};
};

// Counted; both return the new count.
int KX_DebugInit();
int KX_DebugUninit();
// Null while there is none.
std::shared_ptr<IKXDebug> KX_GetDebugHub();
