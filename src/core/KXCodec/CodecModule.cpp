/*
 * Gives the registry the module's entry points and creates its objects by name. Each init adds one
 * hold on the decoder pool and each uninit drops one, so after two inits and one uninit a hold
 * remains.
 */
#include "KXCodec/CodecModule.h"

#include "KXCodec/AudioCodec.h"
#include "KXCodec/ConvertVideo.h"
#include "KXCodec/VideoCodec.h"
#include "KXCodec/VideoDecoder.h"
#include "kxbase/KXString.h"

#include <vector>

namespace {

// One hold on the decoder pool for each init. The registry makes its calls one at a time.
std::vector<std::shared_ptr<CKXThreadPool>> g_poolUses;

} // namespace

int KXCodec_GetModuleOps(KXModuleOps* ops)
{
    return KX_FillModuleOps(
        ops, {.init = KXCodec_ModuleInit, .uninit = KXCodec_ModuleUninit, .createInterface = KXCodec_CreateInterface});
}

int KXCodec_ModuleInit(const CKXXmlNode*)
{
    g_poolUses.push_back(AcquireDecoderPool());
    return kOk;
}

int KXCodec_ModuleUninit()
{
    // Without a matching init the list is empty, and the call still returns kOk.
    if (!g_poolUses.empty())
        g_poolUses.pop_back();
    return kOk;
}

KXPtr<IKXInterface> KXCodec_CreateInterface(const char* name, const char*)
{
    // A null name matches nothing, so the caller gets null.
    const auto is = [&](const char* wanted) { return name && KX_EqualNoCase(name, wanted); };
    if (is(IKXDecoderVideo::kName))
        return KXMake<IVideoDecoder>();
    if (is(IKXConvertVideo::kName))
        return KX_ConvertVideoGet();
    if (is(IKXVideoCodec::kName))
        return KXMake<IVideoCodec>();
    if (is(IKXAudioCodec::kName))
        return KXMake<IAudioCodec>();
    return nullptr;
}
