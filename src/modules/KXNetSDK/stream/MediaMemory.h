#pragma once

#include "KXMedia/KXMediaDesc.h"
#include "kxbase/KXMutex.h"

// What a late subscriber of a stream needs for its first picture. Safe on any thread.
class CMediaMemory {
public:
    // True for the first video key frame.
    bool Remember(CPacket& packet);
    void Clear();

    // Both give kWrongState while there is none.
    int GetMediaDesc(KXPtr<CKXMediaDesc>& desc) const;
    int GetHeadPacket(KXPtr<CPacket>& packet) const;

private:
    mutable CKXMutex m_lock;
    KXPtr<CKXMediaDesc> m_desc;
    KXPtr<CPacket> m_lastKeyFrame;
};
