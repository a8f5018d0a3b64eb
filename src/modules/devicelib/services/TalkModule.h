#pragma once

#include "devicelib/ServiceSdk.h"
#include "devicelib/services/StreamModule.h"

namespace GX_LIB {

// One talk per device. Each function sets the last error when it fails.
class CDvrTalkModule final : public CStreamModule {
public:
    // In the format of the device's kItemTalkFormat.
    SdkHandle StartTalk(CDvrDevice& device, void* user, SdkTalkCallback onAudio, int talkValue);
    // The length; 0 when the link refuses, -1 for a bad handle or no audio.
    int SendData(SdkHandle talk, ByteSpan audio);
    bool StopTalk(SdkHandle talk);
};

} // namespace GX_LIB
