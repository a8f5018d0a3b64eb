#pragma once

#include "devicelib/services/StreamModule.h"

namespace GX_LIB {

// Live streams and previews. What gives a handle sets the last error when it gives none.
class CDvrRealPlayModule final : public CStreamModule {
public:
    SdkHandle StartRealPlay(CDvrDevice& device, int channel, int stream, int linkType);
    SdkHandle StartPreview(CDvrDevice& device, int channel, int playType);
    int StopRealPlay(SdkHandle play) { return CloseStream(play); }
    int SetDataCallback(SdkHandle play, SdkRealDataCallback callback, void* user);

    // Does not wait for the device's answer.
    static void MakeKeyFrame(CDvrDevice& device, int channel, int stream);
};

} // namespace GX_LIB
