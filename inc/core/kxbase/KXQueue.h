#pragma once

#include "kxbase/KXMutex.h"
#include "kxbase/KXResult.h"

#include <deque>
#include <memory>

inline constexpr int kMessageQuit = 1;
inline constexpr int kMessageAttached = 2;
// A thread's own message ids start here.
inline constexpr int kMessageUser = 100;

struct CKXMessageT {
    int id = 0;
    void* object = nullptr;
    intptr_t value = 0;
    uint32_t tick = 0; // the low bits of KX_GetTickMs when it was posted
    // Whatever the message owns; released also when it is never delivered.
    std::shared_ptr<void> payload;
};

// A thread's messages: any number of producers, one consumer.
class CKXQueue : public CKXObject {
public:
    // 0 means unbounded.
    explicit CKXQueue(size_t maxLength = 0) : m_maxLength(maxLength) {}

    // kFull at the maximum.
    int Put(CKXMessageT message);
    // kTimeout when none came in time.
    int Get(CKXMessageT& message, int milliseconds);

private:
    const size_t m_maxLength;
    CKXMutex m_mutex;
    os::Condition m_arrived;
    std::deque<CKXMessageT> m_messages;
};
