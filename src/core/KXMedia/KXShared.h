#pragma once

#include "kxbase/KXMutex.h"
#include "kxbase/KXPtr.h"

#include <mutex>

// Makes `Self`, an implementation of `Interface`, one for the process: made by its first user, deleted by its last.
template <class Self, class Interface>
class KXShared : public Interface {
public:
    static KXPtr<Self> Get()
    {
        const std::lock_guard lock(s_mutex);
        return s_instance ? KXRetain(s_instance) : KXPtr<Self>::Adopt(s_instance = new Self);
    }

    int Release() override
    {
        std::unique_lock lock(s_mutex);
        if (const int count = this->DropRef(); count > 0)
            return count;
        if (s_instance == this)
            s_instance = nullptr;
        // Deleting may wait for a thread that is just asking for the object.
        lock.unlock();
        this->FinalRelease();
        return 0;
    }

private:
    static inline os::Mutex s_mutex;
    static inline Self* s_instance = nullptr;
};
