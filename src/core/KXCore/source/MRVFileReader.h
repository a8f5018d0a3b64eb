#pragma once

#include "KXCore/source/MRVReader.h"
#include "kxbase/KXPacketList.h"
#include "kxbase/KXUrl.h"

// Reads one record file, of a device, an RTSP server or the disk: OpenFile, Start, SeekTime, then Throttle and
// GetPacket until IsEnd and IsDrained. SetUrl in place of OpenFile reads a whole file without a descriptor.
// After a start or a seek, queueing begins at a key frame. EndOfFile is not relayed.
class IMRVFileReader final : public IMRVReader {
public:
    // Frames in the queue above which the source is held back, and below which it is let go.
    static constexpr int kHighWater = 300;
    static constexpr int kLowWater = 150;

    int OpenFile(CKXFileDesc* file, const CKXTime* start = nullptr, const CKXTime* end = nullptr) override;
    // A source that cannot be made or opened gives kOk and an ended reader, whose GetError tells why.
    int Start() override;
    int Stop() override;
    int Close() override;

    // kNotFound outside the start and the end. Unless forced, a time within a second of the last frame does nothing.
    int SeekTime(const CKXTime& time, bool force) override;
    int SeekRatio(float ratio) override;

    KXPtr<CPacket> GetPacket() override;
    // The kind of the packet that GetPacket would give; kFrameNone when there is none.
    int GetFirstKind() const;
    void Throttle() override;
    bool IsEnd() const override { return !TestState(kStreamRunning) || TestState(kStreamEnded); }
    bool IsDrained() const override;
    CKXFileDesc* GetFileDesc() const override { return m_file; }
    bool IsLocal() const { return m_origin == Origin::Disk; }
    bool IsRtsp() const { return m_origin == Origin::Rtsp; }
    // Whether the packet is one of the video: from an RTSP server a JPEG picture is, and from others it is a snapshot.
    bool IsFrame(const CPacket& packet) const;

    // For the next source.
    int SetOption(int value) override;
    int SetBitrate(int value, int second) override;
    int Pause() override;
    int Resume() override;
    int SetDirection(int direction, int speed) override;
    int SetSpeed(int direction, int speed) override;
    int GetLength(uint64_t& length) override;
    int GetPosition(uint64_t& position) override;

    // The URL at which an RTSP server plays the record file from that time to the reader's end.
    CKXUrl BuildUrl(const CKXTime& start) const;

private:
    enum class Origin { Device, Rtsp, Disk };

    int OpenSource(const CKXUrl& url);
    int OpenRtsp(const CKXTime& start);
    int MoveSource(const std::function<int()>& seek);
    void Restart();
    int OnStreamEvent(void* sender, KXEvent code, void* data, intptr_t param) override;
    int Enqueue(CPacket& packet);
    bool IsPastRtspEnd(const CKXTime& frameTime);

    CKXFileDesc* m_file = nullptr;
    KXPtr<IKXStream> m_source;
    Origin m_origin = Origin::Device;
    CKXTime m_start = CKXTime::FromPacked(0);
    CKXTime m_end = CKXTime::FromPacked(0);
    int m_option = 0;

    // Under m_mutex, which the source's callback takes; so the consumer calls the source without it.
    CKXPacketListEx m_queue;
    bool m_hasTaken = false; // any packet, since the last restart
    CKXTime m_lastVideoTime = CKXTime::FromPacked(0);
    CKXTime m_rtspStart = CKXTime::FromPacked(0);
    CKXTime m_rtspFirstFrame = CKXTime::FromPacked(0);
};
