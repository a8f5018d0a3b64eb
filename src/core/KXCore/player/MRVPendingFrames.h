#pragma once

#include "KXCore/source/MRVFileReader.h"

// The packet that a file player is about to play.
//
// Backward play shows only frames that need no predecessor. In streams with marked key frames (CPacket::GetTypeBit2),
// the frames of kind 9 count as such if the decoder gets their key frame first, so that one is kept.
class MRVPendingFrames {
public:
    enum class Fetch {
        Ready,
        Skipped, // try again at once
        Starved,
    };

    void Clear();
    Fetch ReadNext(IMRVFileReader& reader, bool forward);

    CPacket* Current() const { return m_current.Get(); }
    KXPtr<CPacket> Take() { return std::move(m_current); }
    // Such a frame is decoded, but not shown.
    bool IsCurrentKept() const { return m_current && m_current == m_kept; }
    // After a frame was shown: makes the kept key frame current again when the next frame will need it.
    void RefeedKeptAfter(const CPacket& shown);

private:
    Fetch PeekNextKind(IMRVFileReader& reader);

    KXPtr<CPacket> m_current;
    KXPtr<CPacket> m_kept;
    bool m_keepAllowed = true;
};
