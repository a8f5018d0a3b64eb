#include "KXRtsp/rtpmedia.h"

#include "kxbase/KXLog.h"
#include "kxbase/KXText.h"

#include <cstdio>

namespace {

constexpr size_t kLargestFrame = 16 << 20;
constexpr int kTicksPerSecond = 90000;
constexpr int kTicksPerMs = kTicksPerSecond / 1000;
constexpr double kUsualFrameRate = 25;

std::optional<CKXTime> ScanStartTime(std::string_view url, const char* format)
{
    const std::string text(KX_TextAfter(url, "starttime=").value_or(""));
    int year, month, day, hour, minute, second;
    if (std::sscanf(text.c_str(), format, &year, &month, &day, &hour, &minute, &second) != 6)
        return std::nullopt;
    return CKXTime::FromFields(year, month, day, hour, minute, second);
}

// ".../b<seconds since 1970>/e<seconds>/replay/"
std::optional<CKXTime> ScanReplayStart(std::string_view url)
{
    constexpr int32_t kLeastSeconds = 1000;
    for (auto rest = KX_TextAfter(url, "/b"); rest; rest = KX_TextAfter(*rest, "/b")) {
        const int32_t seconds = KX_LeadingNumber<int32_t>(*rest).value_or(0);
        if (seconds >= kLeastSeconds && rest->find("/e") == rest->find('/')) {
            CKXTime start;
            start.FromTm(os::ToLocalTime(seconds));
            return start;
        }
    }
    return std::nullopt;
}

CKXTime Shifted(CKXTime time, int64_t ticks)
{
    if (ticks >= 0)
        time.AddMilliseconds(uint32_t(ticks / kTicksPerMs));
    else
        time.SubMilliseconds(uint32_t(-ticks / kTicksPerMs));
    return time;
}

} // namespace

std::optional<CKXTime> ParsePlaybackStart(std::string_view url)
{
    if (KX_TextAfter(url, "tracks"))
        return ScanStartTime(url, "%04d%02d%02dT%02d%02d%02d");
    if (KX_TextAfter(url, "playback"))
        return ScanStartTime(url, "%04d_%02d_%02d_%02d_%02d_%02d");
    return KX_TextAfter(url, "replay") ? ScanReplayStart(url) : std::nullopt;
}

void CRTPMedia::Bind(int payloadType, FrameSink sink)
{
    m_payloadType = payloadType;
    m_sink = std::move(sink);
}

int CRTPMedia::OnRecvRTP(const CRTPParser& packet)
{
    if (packet.payloadType != m_payloadType)
        return kOk;
    if (m_ssrc == 0)
        m_ssrc = packet.ssrc;
    if (packet.ssrc != m_ssrc) {
        KX_Log("%s SSRC Error: curr-ssrc = 0x%08x, prev-ssrc = 0x%08x\n", MediaName(), packet.ssrc, m_ssrc);
        Reset(true);
        return kBadData;
    }
    if (!Follow(packet))
        return kBadData;
    return packet.payload.empty() ? kFailed : OnPayload(packet);
}

// Packs the frame that this packet ends. False when the packet belongs to a frame that has lost others.
bool CRTPMedia::Follow(const CRTPParser& packet)
{
    const uint16_t previous = std::exchange(m_sequence, packet.sequence);
    const auto step = int32_t(packet.timestamp - std::exchange(m_timestamp, packet.timestamp));
    const bool endedFrame = std::exchange(m_endedFrame, packet.marker);
    if (!std::exchange(m_hasBegun, true))
        return true;

    m_followsGap = packet.sequence != uint16_t(previous + 1);
    if (step != 0) {
        m_step = step;
        m_ticks += step;
        // Without the marker the packets that are missing may have ended the previous frame.
        if (m_followsGap && !endedFrame)
            OnGapAtFrameEdge(true);
        if (!m_frame.empty())
            PackFrame();
        Reset(false);
        m_isDamaged = false;
        if (m_followsGap)
            OnGapAtFrameEdge(false);
    } else if (m_followsGap && !m_isDamaged) {
        if (!m_frame.empty())
            KX_Log("SN Error: cur-sn = %u, prev-sn = %u\n", packet.sequence, previous);
        m_isDamaged = !OnGapInFrame();
    }
    return !m_isDamaged;
}

bool CRTPMedia::OnGapInFrame()
{
    if (m_frame.empty())
        return true;
    Reset(true);
    return false;
}

void CRTPMedia::Finish()
{
    m_ticks += m_step;
    m_followsGap = false;
    if (!m_frame.empty())
        PackFrame();
    Reset(false);
}

void CRTPMedia::Reset(bool)
{
    m_frame.clear();
}

bool CRTPMedia::Collect(ByteSpan bytes)
{
    if (m_frame.size() + bytes.size() > kLargestFrame) {
        Reset(true);
        m_isDamaged = true;
        return false;
    }
    m_frame.insert(m_frame.end(), bytes.begin(), bytes.end());
    return true;
}

float CRTPMediaVideo::UpdateFrameRate(bool isKey)
{
    const auto rateOf = [](int frames, int64_t ticks) {
        return ticks > 0 ? double(frames) * kTicksPerSecond / double(ticks) : kUsualFrameRate;
    };
    if (m_rateFrames == 0 || isKey) {
        m_frameRate = m_rateFrames == 0 ? rateOf(1, m_step) : rateOf(m_rateFrames, m_ticks - m_rateTicks);
        m_rateTicks = m_ticks;
        m_rateFrames = 0;
    }
    m_rateFrames += m_rateFrames < INT32_MAX;
    return float(m_frameRate);
}

CKXTime CRTPMediaVideo::NextFrameTime(bool isKey)
{
    if (m_playbackStart)
        return Shifted(*m_playbackStart, m_ticks);
    const auto anchor = [&] {
        m_clock = CKXTime::NowLocal();
        m_clockTicks = m_ticks;
    };
    if (!m_clock || (m_ticks - m_clockTicks) / kTicksPerMs == 0)
        anchor();
    const CKXTime time = Shifted(*m_clock, m_ticks - m_clockTicks);
    if (isKey)
        anchor();
    return time;
}
