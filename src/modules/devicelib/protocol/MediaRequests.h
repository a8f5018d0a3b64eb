// The requests of live view, preview and playback.
#pragma once

#include "devicelib/SdkTypes.h"
#include "devicelib/protocol/Packet.h"

#include <functional>
#include <optional>

namespace GX_LIB {

struct PreviewGroup {
    int size = 0;
    int index = 0;
};

struct DatagramTarget {
    bool isMulticast = false; // then address and port stay zero
    std::array<uint8_t, 4> address{};
    uint16_t port = 0;
};

// A media request restates what else is open on the device, so it is built from all of this.
struct MediaSituation {
    int channelCount = 0;
    int extraChannelCount = 0;
    std::function<bool(int channel, int stream)> isOpen;
    PreviewGroup preview;
    std::optional<DatagramTarget> receiver; // of the channel in question
};

Bytes BuildMediaRequest(const MediaSituation& situation, int channel, int stream, bool open);
// An empty group closes the preview.
Bytes BuildPreviewRequest(const MediaSituation& situation, PreviewGroup group);

struct DownloadRequest {
    DvrRecordFileInfo file{};
    bool stopsAtEndTime = false;
    bool isDirect = false; // the bodies are handed on as they are
};

Bytes BuildPlayBackStart(const DownloadRequest& request);
Bytes BuildPlayBackStop(const DvrRecordFileInfo& file);
Bytes BuildPlayBackPosition(int channel, uint32_t first, uint32_t second);
Bytes BuildPlayBackSpeed(int channel, int code, int value);
Bytes BuildPlayBackPause(int channel, int value);

} // namespace GX_LIB
