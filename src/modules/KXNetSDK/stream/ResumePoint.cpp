#include "KXNetSDK/stream/ResumePoint.h"

#include <algorithm>
#include <cstring>

namespace {

// A play is started again this far before the last frame passed on, since the library's time of a frame may be off by
// up to a second from the one at which the device keeps it.
constexpr uint32_t kLeadMs = 1000;
// A frame that is this far past the last one passed on shows that the new play does not hold that one.
constexpr int64_t kSearchWindowMs = 5000;

bool HasSamePayload(const CPacket& first, const CPacket& second)
{
    const ByteSpan a = first.Payload();
    const ByteSpan b = second.Payload();
    return first.GetKind() == second.GetKind() && std::equal(a.begin(), a.end(), b.begin(), b.end());
}

} // namespace

bool CResumePoint::Passes(CPacket& frame)
{
    CKXGuard guard(m_lock);
    if (m_isSkipping && IsSentAgain(frame))
        return false;
    if (frame.IsVideoFrame()) {
        m_lastVideo = KXRetain(&frame);
        m_othersSince = 0;
    } else {
        ++m_othersSince;
    }
    return true;
}

// The new play begins at a key frame before the last video frame passed on, and sends again what followed it.
bool CResumePoint::IsSentAgain(const CPacket& frame)
{
    if (!m_hasFoundLastVideo) {
        m_hasFoundLastVideo = frame.IsVideoFrame() && HasSamePayload(frame, *m_lastVideo);
        m_isSkipping = m_hasFoundLastVideo || !IsPastLastVideo(frame);
        return m_isSkipping;
    }
    if (!frame.IsVideoFrame() && m_othersToSkip > 0) {
        --m_othersToSkip;
        return true;
    }
    m_isSkipping = false;
    return false;
}

bool CResumePoint::IsPastLastVideo(const CPacket& frame) const
{
    const CKXTime time = frame.GetTime();
    if (!time.IsSet())
        return false;
    const int64_t ahead = CKXTime::DiffMilliseconds(time, m_lastVideo->GetTime());
    return (m_backward ? -ahead : ahead) > kSearchWindowMs;
}

CKXTime CResumePoint::Arm(bool backward)
{
    CKXGuard guard(m_lock);
    m_backward = backward;
    m_isSkipping = m_lastVideo && m_lastVideo->GetTime().IsSet();
    m_hasFoundLastVideo = false;
    m_othersToSkip = m_othersSince;
    if (!m_isSkipping)
        return CKXTime::FromPacked(0);
    CKXTime from = m_lastVideo->GetTime();
    if (backward)
        from.AddMilliseconds(kLeadMs);
    else
        from.SubMilliseconds(kLeadMs);
    return from;
}

void CResumePoint::Clear()
{
    CKXGuard guard(m_lock);
    m_lastVideo.Reset();
    m_othersSince = 0;
    m_isSkipping = false;
}
