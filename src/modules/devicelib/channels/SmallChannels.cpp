#include "devicelib/channels/SmallChannels.h"

#include "devicelib/device/Device.h"

namespace GX_LIB {

namespace {

std::optional<int> ControlVerdict(const DvrPacket& packet)
{
    constexpr uint8_t kAnsweredKinds[] = {1, 2, 3, 6, 7, 8, 10};
    switch (packet.GetCommand()) {
    case Command::AlarmOutput:
    case Command::OtherOutput: return packet.Selector();
    case Command::DeviceControl:
        if (std::count(std::begin(kAnsweredKinds), std::end(kAnsweredKinds), packet.Selector()) == 0)
            return std::nullopt;
        return packet.U8(12);
    case Command::IoStateReply: return packet.U8(9);
    case Command::ControlReply: return 0;
    default: return std::nullopt;
    }
}

} // namespace

int CDvrTransChannel::OnData(const DvrPacket& packet)
{
    return CountUnlessRefused(packet, Call(packet.Body(), packet.U8(9) << 8 | packet.U8(10)));
}

int CDvrTransChannel::SetOption(int, const void* data, int length)
{
    const ByteSpan bytes = AsSpan(data, length);
    if (bytes.empty())
        return 0;
    if (Device().Info().Number(kItemHasExtendedLogin))
        return DvrSendRequest(Device(), BuildTransparentData(bytes)) >= 0;
    return DvrSendRequest(Device(), BuildTransparentSettings(Param().channel, bytes)) >= 0;
}

CDvrSnapChannel::CDvrSnapChannel(CDvrDevice& device, DvrChannelType type, DvrOpenParam param)
    : CDvrChannel(device, type, std::move(param)), m_counter(Param().Get<SnapshotValues>().counter),
      m_values(Param().Get<SnapshotValues>())
{
}

int CDvrSnapChannel::OnData(const DvrPacket& packet)
{
    const int answer = Call(packet.Body());
    const auto lock = LockCallback();
    if (m_values.onPicture && !IsClosed())
        Reassemble(packet);
    return CountUnlessRefused(packet, answer);
}

void CDvrSnapChannel::Reassemble(const DvrPacket& packet)
{
    enum Position { kFirst = 1, kLast = 2, kOnly = 3 };
    constexpr int kFirstTypeTag = 4;
    constexpr size_t kLargestPicture = 64 << 20;

    const int position = packet.U8(10) & 0x0F;
    if (position == kFirst || position == kOnly) {
        DropPicture();
        m_pictureType = packet.U8(24) - kFirstTypeTag;
    } else if (m_awaitsFirst) {
        return;
    }
    const ByteSpan body = packet.Body();
    m_isTooLarge |= m_picture.size() + body.size() > kLargestPicture;
    if (!m_isTooLarge)
        m_picture.insert(m_picture.end(), body.begin(), body.end());
    if (position != kLast && position != kOnly)
        return;

    const Bytes picture = std::exchange(m_picture, {});
    if (std::exchange(m_isTooLarge, false) || picture.empty())
        return;
    // A copy, as the callback may replace itself.
    const PictureCallback onPicture = m_values.onPicture;
    onPicture(Param().channel, picture, m_pictureType, m_values.value);
    if (m_counter > 0)
        --m_counter;
}

void CDvrSnapChannel::OnReconnect()
{
    const auto lock = LockCallback();
    DropPicture();
    m_awaitsFirst = true;
}

void CDvrSnapChannel::DropPicture()
{
    m_picture.clear();
    m_isTooLarge = false;
    m_awaitsFirst = false;
}

int CDvrSnapChannel::SetOption(int option, const void* data, int number)
{
    const auto lock = LockCallback();
    if (option == kOptionPictureCallback)
        m_values.onPicture = data ? *static_cast<const PictureCallback*>(data) : nullptr;
    else if (option == kOptionPictureValue)
        m_values.value = number;
    else if (option == kOptionPictureCounter)
        m_counter = number > 0 ? m_counter + 1 : -1;
    return 0;
}

int CDvrSnapChannel::GetOption(int option, void* counter)
{
    if (option == kOptionPictureCounter && counter)
        *static_cast<int*>(counter) = m_counter;
    return 0;
}

int CDvrUserChannel::OnData(const DvrPacket& packet)
{
    const int answer = Call(packet.All(), packet.U8(12));
    if (answer == -1)
        AddCount(packet.Size());
    return answer;
}

int CDvrControlChannel::OnData(const DvrPacket& packet)
{
    const std::optional<int> verdict = ControlVerdict(packet);
    return CountUnlessRefused(packet, verdict ? Call(nullptr, 0, *verdict) : kNoCallback);
}

int CDvrGpsChannel_mobile::OnData(const DvrPacket& packet)
{
    const auto lock = LockCallback();
    int answer = kNoCallback;
    if (Param().onPosition && !IsClosed()) {
        answer = Call(packet.Body());
        Param().onPosition(packet.Body());
    }
    return CountUnlessRefused(packet, answer);
}

} // namespace GX_LIB
