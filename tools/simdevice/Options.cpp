#include "simdevice/Options.h"

#include "simdevice/media/Frames.h"
#include "simdevice/media/RecordingSource.h"

namespace sim {

DateTime Recording::End() const
{
    return clip ? start.Plus((FrameCount(*this) + clip->rate - 1) / clip->rate) : start;
}

// Counts frames as the client delivers them, so that its progress comes out true.
uint32_t Recording::Kilobytes() const
{
    constexpr uint64_t kKilobyte = 1024;
    uint64_t bytes = jpeg.size();
    for (int64_t index = 0, count = clip ? FrameCount(*this) : 0; index < count; ++index) {
        bytes += kFrameHeaderSize + clip->frames[index % clip->frames.size()].data.size();
        if (!clip->audio.empty())
            bytes += kFrameHeaderSize + kAudioRate / clip->rate;
    }
    return static_cast<uint32_t>((bytes + kKilobyte - 1) / kKilobyte);
}

Options& Options::Serve(int count, const ClipPtr& main, const ClipPtr& sub)
{
    channels.assign(count, Channel{.streams = {main, sub, sub, sub}});
    return *this;
}

Bytes Item(uint32_t type, ByteView data)
{
    Bytes item(8);
    Put32(item, 0, type);
    Put32(item, 4, data.size());
    Append(item, data);
    return item;
}

} // namespace sim
