// Stands in for MRVCloud.dll. Each callback is called as soon as it is set.
#include "StandIn.h"

#include <atomic>

using namespace standin;

namespace {

constexpr int kReady = 3;

std::atomic<bool> g_isStarted = false;

} // namespace

STAND_IN_EXPORT void MRVCLOUD_Init()
{
    Log("Init");
}

STAND_IN_EXPORT void MRVCLOUD_UnInit()
{
    DelAllPorts();
    Log("UnInit");
}

STAND_IN_EXPORT void MRVCLOUD_SetConfig(const char* section, const char* key, const char* value)
{
    Log("SetConfig", section, key, value);
}

STAND_IN_EXPORT int MRVCLOUD_Start()
{
    Log("Start");
    g_isStarted = true;
    return 0;
}

STAND_IN_EXPORT void MRVCLOUD_Stop()
{
    Log("Stop");
    g_isStarted = false;
}

STAND_IN_EXPORT void MRVCLOUD_SetSubStateCb(void (*callback)(int, void*), void* user)
{
    Log("SetSubStateCb");
    callback(1, user);
    callback(kReady, user);
}

STAND_IN_EXPORT void MRVCLOUD_SetQueryServerCb(int first, int second, void (*callback)(intptr_t, intptr_t, void*),
                                               void* user)
{
    Log("SetQueryServerCb", first, second);
    callback(11, 22, user);
}

STAND_IN_EXPORT void MRVCLOUD_SetCloudIdInvalidCb(void (*callback)(intptr_t, void*), void* user)
{
    Log("SetInvalidCb");
    callback(33, user);
}

STAND_IN_EXPORT int MRVCLOUD_AddPort(const char* id, int channel, uint32_t* port, int timeoutMs)
{
    Log("AddPort", id, channel, *port, timeoutMs);
    return AddPort(port);
}

STAND_IN_EXPORT void MRVCLOUD_DelPort(uint16_t port)
{
    DelPort(port);
}

STAND_IN_EXPORT int MRVCLOUD_SubCloudidsState(const char* ids)
{
    Log("Subscribe", ids);
    return 0;
}

STAND_IN_EXPORT int MRVCLOUD_GetCloudidState(const char* id)
{
    const int online = Setting("online", 1);
    Log("GetState", id);
    return online;
}

STAND_IN_EXPORT int MRVCLOUD_GetUstState()
{
    return g_isStarted ? Setting("ust", kReady) : 0;
}
