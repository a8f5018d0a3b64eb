#pragma once

#include "devicelib/services/StreamModule.h"

namespace GX_LIB {

struct PlayBackCallbacks {
    SdkProgressCallback onProgress = nullptr;
    void* progressUser = nullptr;
    SdkPlayBackItemCallback onItem = nullptr;
    SdkPlayBackDataCallback onData = nullptr;
    void* dataUser = nullptr;
};

// Playbacks and downloads of what a device has stored.
class CDvrPlayBackModule final : public CStreamModule {
public:
    // Sets the last error when it gives no handle.
    SdkHandle PlayBackByTime(CDvrDevice& device, DvrRecordFileInfo file, const SdkDateTime& start,
                             const SdkDateTime& end, const PlayBackCallbacks& callbacks);
    int StopPlayBack(SdkHandle play) { return CloseStream(play); }

    int Pause(SdkHandle play, bool pause);
    int Control(SdkHandle play, int code, int value);
    // The number of frames received; none for an unknown handle.
    std::optional<uint64_t> GetProgress(SdkHandle play) const;
};

} // namespace GX_LIB
