#include "kxbase/KXMutex.h"

#include "kxbase/KXResult.h"

int KX_WaitResultToError(uint32_t waitResult)
{
    constexpr uint32_t kWaitTimedOut = 258;
    return waitResult == kWaitTimedOut ? kTimeout : kFailed;
}

int KX_Sleep(int milliseconds)
{
    os::Sleep(milliseconds);
    return kTimeout;
}
