#pragma once

#include "kxbase/KXObject.h"
#include "kxbase/KXPacket.h"
#include "kxbase/KXResult.h"

#include <deque>

// A packet queue that keeps its totals. Its users lock it, and enforce the limits.
class CKXPacketList : public CKXObject {
public:
    static constexpr int kPacketLimit = 32;
    static constexpr int kByteLimit = 0x200000;

    // kBadArgument for a null packet, and for one without data or time.
    int Push(KXPtr<CPacket> packet, bool atTail = true);
    // Null when empty.
    KXPtr<CPacket> Pop(bool fromTail = false);
    void RemoveAll();

    int GetCount() const { return int(m_packets.size()); }
    bool IsEmpty() const { return m_packets.empty(); }
    // Lent; null when there is none.
    CPacket* GetAt(int index) const { return index >= 0 && index < GetCount() ? m_packets[index].Get() : nullptr; }
    CPacket* GetHead() const { return GetAt(0); }
    CPacket* GetTail() const { return GetAt(GetCount() - 1); }
    auto begin() const { return m_packets.begin(); }
    auto end() const { return m_packets.end(); }

    int64_t GetTotalBytes() const { return m_totalBytes; }
    // Video frames, pictures, smart frames and those of kCodecOther.
    int GetVideoCount() const { return m_videoCount; }

protected:
    virtual bool CountsAsVideo(const CPacket& packet) const;

private:
    std::deque<KXPtr<CPacket>> m_packets;
    int64_t m_totalBytes = 0;
    int m_videoCount = 0;
};

// Counts only video frames and pictures as video.
class CKXPacketListEx : public CKXPacketList {
protected:
    bool CountsAsVideo(const CPacket& packet) const override;
};
