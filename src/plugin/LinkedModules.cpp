/*
 * Lists the modules built into this DLL as a constant table of names and getters. A caller walks
 * the span from front to back, so the place of an entry decides its turn, and moving one changes
 * behaviour.
 */
#include "plugin/LinkedModules.h"

#include "KXAudio/AudioModule.h"
#include "KXCodec/CodecModule.h"
#include "KXNetSDK/NetSDKModule.h"
#include "KXRecord/RecordModule.h"
#include "KXRtsp/RtspModule.h"
#include "KXShow/win/ShowModule.h"
#include "ZUTANetSDK/DVRModule.h"

std::span<const KXModule> LinkedModules()
{
    // Static storage keeps the returned span valid after the function ends.
    static constexpr KXModule kModules[] = {
        {.name = "KXShow", .getter = KXShow_GetModuleOps},
        {.name = "KXCodec", .getter = KXCodec_GetModuleOps},
        {.name = "KXAudio", .getter = KXAudio_GetModuleOps},
        {.name = "KXRtsp", .getter = KXRtsp_GetModuleOps},
        {.name = "ZUTANetSDK", .getter = ZUTANetSDK_GetModuleOps},
        {.name = "KXNetSDK", .getter = KXNetSDK_GetModuleOps},
        {.name = "KXRecord", .getter = KXRecord_GetModuleOps},
    };
    return kModules;
}
