#include "KXCodec/VideoDecoder.h"

#include "KXCodec/ConvertVideo.h"
#include "KXCodec/VideoCodec.h"
#include "KXMedia/KXMediaDesc.h"
#include "KXMedia/KXPictureSize.h"

namespace {

constexpr int kMessageWork = kMessageUser;
constinit CKXSharedPool g_decoderPool(16, "IVideoDecoder", kLevelPool);

int SnapshotAsRgb(const CKXPacketPIC& picture, KXPtr<CPacket>& packet)
{
    const int stride = picture.Width() * 3;
    const auto size = uint32_t(stride) * uint32_t(picture.Height());
    packet = CPacket::Alloc(size + kFrameHeaderSize);
    if (!packet)
        return kOutOfMemory;
    packet->InitHeader(kFramePredicted);
    packet->SetMediaType(kSnapshotRgb);
    packet->SetWidth(picture.Width());
    packet->SetHeight(picture.Height());
    packet->SetPayloadLength(size);
    return KX_ConvertVideoGet()->I420ToRGB24(picture.Planes(), packet->GetPayload(), stride);
}

int SnapshotAsJpeg(const CKXPacketPIC& picture, KXPtr<CPacket>& packet)
{
    IVideoCodecFFMPEG encoder(true, kCodecJpeg);
    int result = encoder.SendPlanes(picture.Planes());
    if (result == kOk)
        result = encoder.ReceivePacket(packet);
    if (result == kOk)
        packet->StampNow();
    return result;
}

// What the decoder will make of a key frame: the size of its parameter sets or its JPEG header, which a device's
// frame header need not tell truly; the header's when they say nothing.
std::pair<int, int> CodedSizeOf(const CPacket& keyFrame)
{
    if (keyFrame.IsH264() || keyFrame.IsH265()) {
        if (const std::unique_ptr<CKXVideoHead> head = KX_CreateVideoHead(&keyFrame); head && head->Width() > 0)
            return {head->Width(), head->Height()};
    } else if (const std::optional<KXPictureSize> size = KX_ReadPictureSize(keyFrame.Payload())) {
        return {int(size->width), int(size->height)};
    }
    return {keyFrame.GetWidth(), keyFrame.GetHeight()};
}

} // namespace

std::shared_ptr<CKXThreadPool> AcquireDecoderPool()
{
    return g_decoderPool.Acquire();
}

IVideoDecoder::IVideoDecoder()
{
    m_pool->Attach(this, KXCallback<&IVideoDecoder::Step>);
}

IVideoDecoder::~IVideoDecoder()
{
    m_pool->Detach(this, KXCallback<&IVideoDecoder::Step>);
}

int IVideoDecoder::Decode(CPacket* packet, bool display)
{
    if (!packet)
        return kBadArgument;
    {
        const CKXGuard guard(m_pendingLock);
        if (packet->IsSmartFrame()) {
            m_heldSmartPacket = KXRetain(packet);
            return kOk;
        }
        if (!packet->IsVideoFrame() && !packet->IsPictureType())
            return kNotSupported;
        m_pending.SetPacket(packet);
        m_pending.display = display;
        if (display && m_heldSmartPacket)
            m_pending.smartPacket = std::exchange(m_heldSmartPacket, nullptr);
    }
    m_pool->PostToContext(this, kMessageWork);
    return kOk;
}

bool IVideoDecoder::IsBusy() const
{
    const CKXGuard guard(m_pendingLock);
    return bool(m_pending.packet);
}

int IVideoDecoder::Snapshot(KXPtr<CPacket>& picture, int format)
{
    KXPtr<CKXPacketPIC> last;
    {
        const CKXGuard guard(m_pendingLock);
        last = m_lastPicture;
    }
    if (!last)
        return kWrongState;
    switch (format) {
    case kSnapshotRgb: return SnapshotAsRgb(*last, picture);
    case kCodecJpeg: return SnapshotAsJpeg(*last, picture);
    default: return kBadData;
    }
}

int IVideoDecoder::Flush()
{
    const CKXGuard guard(m_decoderLock);
    return m_ffmpeg.IsOpen() ? m_ffmpeg.Flush() : kOk;
}

int IVideoDecoder::ChangeOption(int& option, int value)
{
    const CKXGuard guard(m_pendingLock);
    option = value;
    return kOk;
}

void IVideoDecoder::SetReadyCallback(void* user, KXSignalCallback callback)
{
    m_ready.Clear();
    m_ready.Connect(user, callback);
}

// Decode wakes the worker, so an idle decoder asks for no pass. Its user may release it as it is told that there is
// room, or given a picture; none is had while another thread destroys it.
void IVideoDecoder::Step(const CKXMessageT*, uint64_t, int* wait)
{
    const KXPtr<IVideoDecoder> self = KXTryRetain(this);
    if (!self)
        return;
    if (!m_working.packet)
        TakePending();
    if (!m_working.packet && !m_mayHaveOutput)
        return;

    *wait = 0;
    CKXFrame decoded;
    m_mayHaveOutput = DecodeWorkingFrame(decoded);
    if (m_mayHaveOutput)
        Emit(KXEvent::FrameDecoded, &decoded);
}

void IVideoDecoder::TakePending()
{
    {
        const CKXGuard guard(m_pendingLock);
        if (!m_pending.packet)
            return;
        m_working = std::exchange(m_pending, {});
    }
    m_ready.Emit(this, KXEvent::TimerFired);
}

bool IVideoDecoder::DecodeWorkingFrame(CKXFrame& decoded)
{
    const CKXGuard guard(m_decoderLock);
    if (m_working.packet) {
        if (m_working.packet->IsKeyKind())
            ReopenFor(*m_working.packet);
        if (m_ffmpeg.SendPacket(m_working) != kBusy)
            m_working.Clear();
    }
    if (const int result = m_ffmpeg.ReceiveFrame(decoded); result != kOk) {
        // Its pictures are larger than the budget has room for: frames are dropped until a key frame finds room.
        if (result == kBudgetUsedUp) {
            m_ffmpeg.Close();
            m_awaitsRoom = true;
        }
        return false;
    }
    const CKXGuard pendingGuard(m_pendingLock);
    m_lastPicture = decoded.picture;
    return true;
}

// Keeps the open decoder unless the stream or an option has changed. After a failure, frames are dropped until a
// later key frame succeeds.
void IVideoDecoder::ReopenFor(const CPacket& keyFrame)
{
    const Options options = [&] {
        const CKXGuard guard(m_pendingLock);
        return m_options;
    }();
    const auto [width, height] = CodedSizeOf(keyFrame);
    const VideoDecoderSettings settings{.kind = VideoKindOf(keyFrame.GetMediaType()),
                                        .width = width,
                                        .height = height,
                                        .frameRate = keyFrame.GetFrameRate(),
                                        .strategy = options.strategy,
                                        .threadCount = options.threadCount};
    if (m_ffmpeg.IsOpen() && options == m_openOptions && settings.kind == m_openSettings.kind &&
        settings.width == m_openSettings.width && settings.height == m_openSettings.height)
        return;
    m_ffmpeg.Close();
    m_awaitsRoom = m_ffmpeg.Open(settings) == kBudgetUsedUp;
    m_openSettings = settings;
    m_openOptions = options;
}
