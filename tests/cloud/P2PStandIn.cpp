// Stands in for NpcMpiMonTsp.dll.
#include "StandIn.h"

using namespace standin;

namespace {

int g_server;

} // namespace

STAND_IN_EXPORT void* NPC_F_MPI_MON_DNP_CreateDevNetPortServer(const char* host, uint16_t port, const char* user,
                                                               const char* password, int last)
{
    const bool isAccepted = Setting("login", 1);
    Log("Create", host, port, user, password, last);
    return isAccepted ? &g_server : nullptr;
}

STAND_IN_EXPORT void NPC_F_MPI_MON_DNP_DestroyDevNetPortServer(void* server)
{
    DelAllPorts();
    Log(server == &g_server ? "Destroy" : "Destroy of an unknown server");
}

STAND_IN_EXPORT int NPC_F_MPI_MON_DNP_AddPortByChNo(void*, const char* id, int channel, uint32_t* port, int timeoutMs)
{
    Log("AddPort", id, channel, *port, timeoutMs);
    return AddPort(port);
}

STAND_IN_EXPORT void NPC_F_MPI_MON_DNP_DelPort(void*, uint16_t port)
{
    DelPort(port);
}

STAND_IN_EXPORT void NPC_F_MPI_MON_CLT_SetConnectSpecServer(int value)
{
    Log("SpecServer", value);
}

STAND_IN_EXPORT void NPC_F_MPI_MON_DNP_DevState_ClearList(void*)
{
    Log("ClearList");
}

STAND_IN_EXPORT void NPC_F_MPI_MON_DNP_DevState_AddDev(void*, const char* id)
{
    Log("AddDev", id);
}

STAND_IN_EXPORT int NPC_F_MPI_MON_DNP_DevState_RequQueryDevState(void*, int32_t* query, int timeoutMs)
{
    Log("RequestStates", *query, timeoutMs);
    return Setting("statesKnown", 1);
}

#ifndef WITHOUT_LAST_EXPORT
STAND_IN_EXPORT int NPC_F_MPI_MON_DNP_DevState_GetDevState(void*, const char* id, int* state)
{
    *state = Setting("online", 1);
    Log("GetState", id);
    return 1;
}
#endif
