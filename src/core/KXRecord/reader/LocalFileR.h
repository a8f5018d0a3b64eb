#pragma once

#include "KXMedia/KXMediaDesc.h"
#include "KXRecord/reader/FileWindow.h"
#include "KXRecord/reader/FrameIndex.h"
#include "kxbase/KXStream.h"
#include "kxbase/KXThread.h"
#include "os/Mutex.h"
#include "os/Thread.h"

#include <mutex>
#include <optional>

class CKXFileDesc;

// A local recording as a stream. From Open on, its thread builds the index and then emits frames as fast as its
// subscribers take them, and KXEvent::EndOfFile once each time it reaches the end. A derived class knows the format.
// It emits with no lock held, so a subscriber may pause, seek, close or release it from its callback.
class IKXLocalFileR : public IKXStream {
public:
    static constexpr char kName[] = "IKXStreamFileR";

    const char* GetName() const override { return kName; }

    int Open(const CKXUrl& url) override;
    int Close() override;
    int GetMediaDesc(KXPtr<CKXMediaDesc>& desc) override;
    // The last key frame that was read.
    int GetHeadPacket(KXPtr<CPacket>& packet) override;

    // Returns when no event is under way, but for the one that it is called from. It may come before Open, and does
    // not hold up the index.
    int Pause() override;
    int Resume() override;
    bool IsPaused() override { return TestState(kStreamPaused); }
    // Backward, only the indexed frames are read.
    int SetDirection(int direction, int speed) override;

    // To the first indexed frame that is not earlier. Before there is an index, the time is kept for it.
    int Seek(const CKXTime& time) override;
    // To the indexed frame at or before the given one, whose number is returned.
    int SeekPosition(int frame) override;
    // The same, and ReadPacket then reads up to the given frame.
    int SeekIndex(int frame) override;
    int SeekRatio(float ratio) override;
    bool IsIndexed() override;
    // In frames; an estimate until there is an index.
    int GetLength(uint64_t& length) override;
    int ReadPacket(KXPtr<CPacket>& packet) override;
    int ReadAnyPacket(KXPtr<CPacket>& packet) override;

    // Fills in what the file of the descriptor's URL holds, without playing it.
    int DescribeFile(CKXFileDesc& file);

protected:
    struct Layout {
        uint64_t dataStart = 0;
        uint64_t estimatedFrames = 0;
    };

    struct Frame {
        KXPtr<CPacket> packet;
        uint64_t offset = 0;
        bool isVideo = false;
        // Then none of CPacket's header operations apply to it.
        bool hasOldHeader = false;
    };

    // BuildIndex runs without a lock and on a window of its own, the others under m_mutex.
    virtual Layout ReadLayout(CFileWindow& file) = 0;
    virtual std::optional<FrameIndex> BuildIndex(CFileWindow& file) const = 0;
    // The next whole frame; the position moves behind it.
    virtual std::optional<Frame> ReadFrame(CFileWindow& file, uint64_t& position) = 0;
    virtual void OnMovedTo(const IndexEntry& /*entry*/) {}
    // Where a frame at or after the entry ends.
    virtual int SeekFrame(CFileWindow& /*file*/, const IndexEntry& /*entry*/, uint64_t /*frame*/, uint64_t& /*end*/)
    {
        return kNotSupported;
    }
    virtual void Describe(CFileWindow& file, CKXFileDesc& desc) = 0;

private:
    static constexpr size_t kReadBlockSize = 64 << 10;

    // All that Close forgets.
    struct Reading {
        std::string path;
        std::optional<CKXTime> rangeEnd;
        Layout layout;
        std::optional<FrameIndex> index;
        std::optional<CKXTime> pendingSeek;
        uint64_t position = 0;
        std::optional<uint64_t> positionAfterNextFrame;
        uint64_t readEnd = 0;
        bool isBackward = false;
        bool isExhausted = false;
        bool endWasReported = false;
        KXPtr<CKXMediaDesc> mediaDesc;
        KXPtr<CPacket> lastKeyFrame;
    };

    void FinalRelease() override;
    int ParseUrl(std::string_view url);
    int OpenFile(std::string_view url);

    void OnPass(const CKXMessageT* message, uint64_t tick, int* wait);
    void MakeIndex();
    bool DeliverNext();
    // Tells of a frame or of the end with no lock held, for Pause to wait on.
    void Deliver(std::unique_lock<CKXMutex>& lock, KXEvent code, CPacket* packet = nullptr);
    std::optional<Frame> ReadNext();
    void StepBackward(const Frame& frame);
    void Remember(const KXPtr<CPacket>& packet);

    void MoveTo(uint64_t position);
    void MoveTo(const IndexEntry& entry);
    const IndexEntry* FindIndexEntry(int64_t frame);

    // Under m_mutex: the thread that is telling of a frame or of the end, and the signal of its being done. A reader
    // closed and opened again from a callback has a new thread while the old one still tells.
    os::ThreadId m_deliverer = os::kNoThread;
    os::Condition m_delivered;
    std::atomic<bool> m_stopping = false;
    CFileWindow m_file{kReadBlockSize, m_stopping};
    Reading m_reading;
    std::atomic<bool> m_indexIsPending = false;
    // Under m_mutex, and let go of outside it, as that waits for the thread's pass.
    std::shared_ptr<CKXThreadWorker> m_worker;
};
