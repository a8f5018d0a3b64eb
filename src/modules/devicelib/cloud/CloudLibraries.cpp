#include "devicelib/cloud/CloudLibraries.h"

namespace GX_LIB {

namespace {

// Never by the bare name, for which the system would also search folders that others can write to.
bool OpenBesideUs(os::Library& library, const char* name)
{
    for (const std::string& folder : {os::ModuleFolder(), os::ProgramFolder()})
        if (!folder.empty() && library.Open(folder + name))
            return true;
    return false;
}

} // namespace

bool P2PLibrary::Load()
{
    return OpenBesideUs(module, "NpcMpiMonTsp.dll") &&
           module.Find("NPC_F_MPI_MON_DNP_CreateDevNetPortServer", createServer) &&
           module.Find("NPC_F_MPI_MON_DNP_DestroyDevNetPortServer", destroyServer) &&
           module.Find("NPC_F_MPI_MON_DNP_AddPortByChNo", addPort) &&
           module.Find("NPC_F_MPI_MON_DNP_DelPort", delPort) &&
           module.Find("NPC_F_MPI_MON_CLT_SetConnectSpecServer", setConnectSpecServer) &&
           module.Find("NPC_F_MPI_MON_DNP_DevState_ClearList", clearList) &&
           module.Find("NPC_F_MPI_MON_DNP_DevState_AddDev", addDevice) &&
           module.Find("NPC_F_MPI_MON_DNP_DevState_RequQueryDevState", requestStates) &&
           module.Find("NPC_F_MPI_MON_DNP_DevState_GetDevState", getState);
}

bool MrvLibrary::Load()
{
    return OpenBesideUs(module, "MRVCloud.dll") && module.Find("MRVCLOUD_Init", init) &&
           module.Find("MRVCLOUD_UnInit", uninit) && module.Find("MRVCLOUD_SetConfig", setConfig) &&
           module.Find("MRVCLOUD_Start", start) && module.Find("MRVCLOUD_Stop", stop) &&
           module.Find("MRVCLOUD_SetSubStateCb", setSubStateCallback) &&
           module.Find("MRVCLOUD_SetQueryServerCb", setQueryServerCallback) &&
           module.Find("MRVCLOUD_SetCloudIdInvalidCb", setInvalidIdCallback) &&
           module.Find("MRVCLOUD_AddPort", addPort) && module.Find("MRVCLOUD_DelPort", delPort) &&
           module.Find("MRVCLOUD_SubCloudidsState", subscribe) && module.Find("MRVCLOUD_GetCloudidState", getIdState) &&
           module.Find("MRVCLOUD_GetUstState", getUstState);
}

} // namespace GX_LIB
