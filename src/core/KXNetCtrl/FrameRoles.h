// What a packet is to the queues.
#pragma once

#include "kxbase/KXPacket.h"

// A frame of a stream in which every picture stands alone.
inline bool IsPictureStreamFrame(const CPacket& packet)
{
    return (packet.GetMediaType() == kCodecJpeg && packet.GetKind() == kFramePicture) ||
           (packet.GetMediaType() == kCodecMjpeg && packet.GetKind() == kFrameDeviceKey);
}

// Whatever yields a picture, and so counts towards a queue's bounds.
inline bool IsCountedFrame(const CPacket& packet)
{
    return packet.IsVideoFrame() || IsPictureStreamFrame(packet);
}

// The first frame of a group of pictures.
inline bool StartsGroup(const CPacket& packet)
{
    return packet.IsVideoFrame() && (packet.GetKind() == kFrameKey || packet.GetKind() == kFrameDevice9);
}

// A frame that no other frame refers to.
inline bool IsDroppable(const CPacket& packet)
{
    return packet.IsVideoFrame() && packet.GetKind() == kFrameDevice10;
}
