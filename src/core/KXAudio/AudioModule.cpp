#include "KXAudio/AudioModule.h"

#include "KXAudio/AudioCap.h"
#include "KXAudio/AudioPlay.h"
#include "kxbase/KXString.h"

int KXAudio_GetModuleOps(KXModuleOps* ops)
{
    return KX_FillModuleOps(ops, {.createInterface = KXAudio_CreateInterface});
}

KXPtr<IKXInterface> KXAudio_CreateInterface(const char* name, const char*)
{
    if (name && KX_EqualNoCase(name, IKXAudioPlay::kName))
        return IAudioPlay::Get();
    if (name && KX_EqualNoCase(name, IKXAudioCapture::kName))
        return IAudioCap::Get();
    return nullptr;
}
