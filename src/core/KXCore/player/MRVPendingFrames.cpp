/*
 * Hands a player one packet at a time, and in backward play looks at the packet behind a marked
 * key frame to learn whether that key frame must be kept.
 */
#include "KXCore/player/MRVPendingFrames.h"

void MRVPendingFrames::Clear()
{
    *this = {};
}

MRVPendingFrames::Fetch MRVPendingFrames::ReadNext(IMRVFileReader& reader, bool forward)
{
    if (!m_current) {
        KXPtr<CPacket> packet = reader.GetPacket();
        if (!packet)
            return Fetch::Starved;
        if (!forward && !packet->IsKeyKind() && packet->GetKind() != kFrameDevice9)
            return Fetch::Skipped;

        if (forward || !packet->GetTypeBit2() || packet->IsKeyKind())
            Clear();
        m_current = std::move(packet);
    }

    const bool mayBeKept = !forward && m_keepAllowed && m_current->GetTypeBit2() && m_current->IsKeyKind();
    return mayBeKept ? PeekNextKind(reader) : Fetch::Ready;
}

MRVPendingFrames::Fetch MRVPendingFrames::PeekNextKind(IMRVFileReader& reader)
{
    const bool isEnd = reader.IsEnd();
    switch (reader.GetFirstKind()) {
    case kFrameNone:
        // The key frame stays in m_current, so the next ReadNext comes straight back to this look.
        if (!isEnd)
            return Fetch::Starved;
        break;
    case kFrameDevice9: m_kept = m_current; break;
    case kFrameKey: break;
    default: reader.GetPacket(); return Fetch::Skipped;
    }
    // Settled for this key frame: when it is fed again it is Ready without another look, until
    // Clear allows one.
    m_keepAllowed = false;
    return Fetch::Ready;
}

void MRVPendingFrames::RefeedKeptAfter(const CPacket& shown)
{
    if (shown.GetKind() == kFrameDevice9 && shown.GetTypeBit2())
        m_current = m_kept;
}
