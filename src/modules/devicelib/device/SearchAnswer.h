#pragma once

#include "devicelib/channels/Channel.h"
#include "devicelib/protocol/Records.h"
#include "os/Event.h"
#include "os/Mutex.h"

#include <span>

namespace GX_LIB {

// The records of one answer to a record search. A device may split an answer over several packets and says nothing
// of how many, so an answer is whole once no packet has come for kQuietMs.
class CSearchAnswer {
public:
    static constexpr int kQuietMs = 200;

    // On the network worker, for each packet. Those of an abandoned answer are dropped with a log line.
    void Take(std::span<const DvrRecordFileInfo> files);
    // Waits up to waitMs for the first packet, then until the answer is whole. False when no packet came.
    bool Wait(int waitMs);
    // Its asker has given up waiting: what still comes is late.
    void Abandon();
    std::vector<DvrRecordFileInfo> Files() const;

private:
    mutable os::Mutex m_lock;
    std::vector<DvrRecordFileInfo> m_files;
    bool m_isAbandoned = false;
    os::Event m_arrived{true};
};

// What the record searches of one device leave for the next one, under its ItemQueryLock. A device answers searches in
// the order asked, and nothing in an answer tells which search it answers: so an answer that its search gave up on is
// still owed, and the next search lets it pass before asking.
struct DvrSearchLine {
    KXPtr<CDvrChannel> owedChannel; // left open to receive the owed answer
    std::shared_ptr<CSearchAnswer> owedAnswer;
};

} // namespace GX_LIB
