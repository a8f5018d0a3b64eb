/*
 * Plays a local recording on a worker thread. Open reads the layout and starts the worker, whose
 * first pass builds the index in a separate window; a pass then reads at most one frame and emits
 * it with the mutex released. Seeks do not read for the worker: they change the position in
 * m_reading through MoveTo, and the next read begins there. The mutex has to be recursive, since
 * Open calls OpenFile and MakeIndex calls Seek while holding it.
 */
#include "KXRecord/reader/LocalFileR.h"

#include "KXMedia/KXFileDesc.h"
#include "KXMedia/KXLocalUrl.h"
#include "kxbase/KXText.h"
#include "kxbase/KXUrl.h"

#include <algorithm>

namespace {

constexpr uint64_t kShortestFile = 1025;
constexpr size_t kIndexBlockSize = 1'024'000;
constexpr int kIdleWaitMs = 5;

} // namespace

int IKXLocalFileR::Open(const CKXUrl& url)
{
    std::shared_ptr<CKXThreadWorker> worker;
    {
        CKXGuard guard(m_mutex);
        if (m_worker)
            return kWrongState;
        IKXStream::Open(url);
        if (const int result = OpenFile(url.Full()); result != kOk)
            return result;
        SetState(kStreamOpened);
        m_indexIsPending = true;
        worker.reset(new CKXThreadWorker(kName, 0, kLevelNormal), &CKXThread::Destroy);
        m_worker = worker;
    }
    // Attached outside the mutex. The local reference keeps the worker alive if Close drops
    // m_worker in the meantime.
    return worker->Attach(this, KXCallback<&IKXLocalFileR::OnPass>);
}

int IKXLocalFileR::Close()
{
    // Set before the mutex is taken, so a scan under way in either window runs out of data and
    // ends soon. It stays set until OpenFile clears it.
    m_stopping = true;
    // On the reader's own thread, from a callback, the thread ends once its pass returns.
    KX_TakeGuarded(m_mutex, m_worker).reset();
    CKXGuard guard(m_mutex);
    m_file.Close();
    m_reading = {};
    ClearAllStates();
    return kOk;
}

void IKXLocalFileR::FinalRelease()
{
    Close();
    delete this;
}

int IKXLocalFileR::DescribeFile(CKXFileDesc& file)
{
    if (CKXGuard guard(m_mutex); m_worker)
        return kWrongState;
    const int result = OpenFile(file.m_uri);
    if (result == kOk) {
        CKXGuard guard(m_mutex);
        file.m_len = m_file.Size();
        Describe(m_file, file);
    }
    // Also after a failure, so that nothing of the described file is left in m_reading and the
    // reader can be opened afterwards.
    Close();
    return result;
}

int IKXLocalFileR::ParseUrl(std::string_view url)
{
    constexpr std::string_view kFromKey = "&from=";
    const std::string_view rest = KX_TextAfter(url, "&filename=").value_or("");
    m_reading.path = KX_LocalUrlReadPath(url);
    m_reading.rangeEnd.reset();

    const std::string from(KX_TextAfter(rest, kFromKey).value_or(""));
    // Searched for only in the text after "&from=", so a length that stands before the start time
    // is ignored.
    const std::optional<uint32_t> seconds = KX_NumberAfter<uint32_t>(from, "&len=");
    CKXTime end;
    // The bound keeps the product below within 32 bits: the largest length accepted is 4294966,
    // and 4294967 * 1000 still fits. The range runs one second past the length, so 10 seconds from
    // 10:00:00 end at 10:00:11.
    if (seconds && *seconds < UINT32_MAX / 1000 && end.ParseISO(from.c_str()) == kOk) {
        end.AddMilliseconds((*seconds + 1) * 1000);
        m_reading.rangeEnd = end;
    }
    return m_reading.path.empty() ? kBadArgument : kOk;
}

int IKXLocalFileR::OpenFile(std::string_view url)
{
    CKXGuard guard(m_mutex);
    m_stopping = false;
    if (const int result = ParseUrl(url); result != kOk)
        return result;
    if (!m_file.Open(m_reading.path) || m_file.Size() < kShortestFile) {
        m_file.Close();
        return kFileNotOpened;
    }
    m_reading.layout = ReadLayout(m_file);
    MoveTo(m_reading.layout.dataStart);
    return kOk;
}

int IKXLocalFileR::GetMediaDesc(KXPtr<CKXMediaDesc>& desc)
{
    CKXGuard guard(m_mutex);
    if (!m_reading.mediaDesc)
        return kWrongState;
    // A copy, because Remember may still add a video or audio head to the reader's own.
    desc = m_reading.mediaDesc->Clone();
    return kOk;
}

int IKXLocalFileR::GetHeadPacket(KXPtr<CPacket>& packet)
{
    CKXGuard guard(m_mutex);
    packet = m_reading.lastKeyFrame;
    return packet ? kOk : kWrongState;
}

int IKXLocalFileR::Pause()
{
    // The bit comes first: no delivery begins after it.
    SetState(kStreamPaused);
    CKXGuard guard(m_mutex);
    const os::ThreadId here = os::CurrentThreadId();
    // A callback that pauses is itself the deliverer; without the second test it would wait for
    // its own return.
    m_delivered.Wait(m_mutex, kInfinite, [&] { return m_deliverer == os::kNoThread || m_deliverer == here; });
    return kOk;
}

int IKXLocalFileR::Resume()
{
    ClearState(kStreamPaused);
    return kOk;
}

int IKXLocalFileR::SetDirection(int direction, int)
{
    CKXGuard guard(m_mutex);
    const bool isBackward = direction == -1;
    if (m_reading.isBackward == isBackward)
        return kOk;
    m_reading.isBackward = isBackward;
    // The end that was reached lies behind us now.
    if (m_reading.index && m_reading.endWasReported) {
        // Reading backward goes on from the last indexed frame before the place where it stopped,
        // or from the first entry when none lies before it.
        const IndexEntry* entry = m_reading.index->Before(m_reading.position);
        MoveTo(entry ? *entry : m_reading.index->entries.front());
    }
    return kOk;
}

bool IKXLocalFileR::IsIndexed()
{
    CKXGuard guard(m_mutex);
    return m_reading.index.has_value();
}

int IKXLocalFileR::GetLength(uint64_t& length)
{
    CKXGuard guard(m_mutex);
    length = m_reading.index ? m_reading.index->frameCount : m_reading.layout.estimatedFrames;
    return kOk;
}

int IKXLocalFileR::Seek(const CKXTime& time)
{
    CKXGuard guard(m_mutex);
    if (!m_reading.index) {
        m_reading.pendingSeek = time;
        // A file that has no index can at least be played again.
        if (!m_indexIsPending)
            MoveTo(m_reading.layout.dataStart);
        return 0;
    }
    const FrameIndex& index = *m_reading.index;
    const uint32_t start = index.entries.front().packedTime;
    MoveTo(index.AtTime(time.GetPacked()));
    const uint32_t limited = std::max(std::min(time.GetPacked(), index.packedEnd), start);
    // Seconds from the first entry to the requested time, not to the entry that was chosen, and
    // limited to the recording. With a start of 10:00:00 and an end of 10:05:00, a seek to
    // 10:07:00 returns 300.
    return int(std::max<int64_t>(CKXTime::FromPacked(limited).DiffSeconds(CKXTime::FromPacked(start)), 0));
}

int IKXLocalFileR::SeekPosition(int frame)
{
    CKXGuard guard(m_mutex);
    if (!m_reading.index)
        return 0;
    const IndexEntry* entry = FindIndexEntry(frame);
    return entry ? int(entry->frameNumber) : kFailed;
}

int IKXLocalFileR::SeekIndex(int frame)
{
    CKXGuard guard(m_mutex);
    const IndexEntry* entry = FindIndexEntry(frame);
    if (!entry)
        return kFailed;
    // FindIndexEntry accepts a frame equal to the frame count, which is one past the last. Of 100
    // frames, frame 100 is therefore read as 99.
    return SeekFrame(m_file, *entry, std::min(uint64_t(frame), m_reading.index->frameCount - 1), m_reading.readEnd);
}

int IKXLocalFileR::SeekRatio(float ratio)
{
    // Written as a negation so that a NaN fails too.
    if (!(ratio >= 0 && ratio <= 1))
        return kFailed;
    CKXGuard guard(m_mutex);
    if (m_reading.index)
        return FindIndexEntry(int64_t(double(m_reading.index->frameCount) * ratio)) ? kOk : kFailed;
    const uint64_t start = std::min(m_reading.layout.dataStart, m_file.Size());
    // Otherwise MakeIndex would carry out the older seek later and move away from here.
    m_reading.pendingSeek.reset();
    MoveTo(start + uint64_t(double(m_file.Size() - start) * ratio));
    return kOk;
}

// Also moves there.
const IndexEntry* IKXLocalFileR::FindIndexEntry(int64_t frame)
{
    if (!m_reading.index || frame < 0 || uint64_t(frame) > m_reading.index->frameCount)
        return nullptr;
    const IndexEntry* entry = m_reading.index->AtFrame(uint64_t(frame));
    if (entry)
        MoveTo(*entry);
    return entry;
}

void IKXLocalFileR::MoveTo(uint64_t position)
{
    m_reading.position = position;
    m_reading.positionAfterNextFrame.reset();
    m_reading.isExhausted = false;
    m_reading.endWasReported = false;
    ClearState(kStreamEnded);
}

void IKXLocalFileR::MoveTo(const IndexEntry& entry)
{
    // The key frame is read first, then the entry. With a key at 1000 and the entry at 5000, the
    // next read starts at 1000 and ReadNext then sets the position to 5000. This call clears any
    // planned jump, so it has to come before the new one is set.
    MoveTo(entry.keyOffset);
    if (entry.offset != entry.keyOffset)
        m_reading.positionAfterNextFrame = entry.offset;
    OnMovedTo(entry);
}

int IKXLocalFileR::ReadPacket(KXPtr<CPacket>& packet)
{
    CKXGuard guard(m_mutex);
    packet.Reset();
    // The read end is 0 until SeekIndex sets it, so before that this fails at once.
    return m_reading.position < m_reading.readEnd ? ReadAnyPacket(packet) : kFailed;
}

int IKXLocalFileR::ReadAnyPacket(KXPtr<CPacket>& packet)
{
    CKXGuard guard(m_mutex);
    packet = ReadNext().value_or(Frame{}).packet;
    return packet ? kOk : kFailed;
}

std::optional<IKXLocalFileR::Frame> IKXLocalFileR::ReadNext()
{
    if (m_reading.isExhausted)
        return std::nullopt;
    std::optional<Frame> frame = ReadFrame(m_file, m_reading.position);
    // The file may still be being written, so a miss counts as the end only if the file has not
    // grown.
    if (!frame && m_file.TakeGrowth())
        frame = ReadFrame(m_file, m_reading.position);
    // The exchange clears the planned jump, which is thus made once.
    if (frame)
        m_reading.position = std::exchange(m_reading.positionAfterNextFrame, {}).value_or(m_reading.position);
    return frame;
}

void IKXLocalFileR::OnPass(const CKXMessageT* message, uint64_t, int* wait)
{
    // A subscriber may release the reader as it is given a frame; none is had while another thread closes it.
    const KXPtr<IKXLocalFileR> self = KXTryRetain(this);
    if (message || !self)
        return;
    if (m_indexIsPending)
        MakeIndex();
    *wait = !IsPaused() && DeliverNext() ? 0 : kIdleWaitMs;
}

void IKXLocalFileR::MakeIndex()
{
    CFileWindow file(kIndexBlockSize, m_stopping);
    std::optional<FrameIndex> index = file.Open(m_reading.path) ? BuildIndex(file) : std::nullopt;

    CKXGuard guard(m_mutex);
    // The index was built from a window opened later, which may have seen a longer file than
    // m_file knows of.
    m_file.TakeGrowth();
    m_reading.index = std::move(index);
    // Cleared before the kept seek is made: if no index could be built, Seek then goes to the
    // start of the data and does not keep the time again.
    m_indexIsPending = false;
    if (const std::optional<CKXTime> time = std::exchange(m_reading.pendingSeek, {}))
        Seek(*time);
}

// True when there was a frame.
bool IKXLocalFileR::DeliverNext()
{
    std::unique_lock lock(m_mutex);
    // Pause sets its bit before it takes the mutex, so a pass that gets the mutex afterwards sees
    // it here. The second test holds back a new thread while an old one is still in a callback.
    if (IsPaused() || m_deliverer != os::kNoThread)
        return false;
    // Asked before ReadNext, which clears the jump. A key frame read only for the sake of a later
    // frame must not step backward, or the jump would be lost.
    const bool willJump = m_reading.positionAfterNextFrame.has_value();
    const std::optional<Frame> frame = ReadNext();
    // The first frame past the range is not delivered but taken for the end. Frames with old
    // headers are exempt, as their packet's time cannot be read.
    if (frame && !frame->hasOldHeader && m_reading.rangeEnd && !m_reading.isBackward)
        m_reading.isExhausted = frame->packet->GetTimePacked() > m_reading.rangeEnd->GetPacked();

    if (!frame || m_reading.isExhausted) {
        // While stopping, the file only seems to be at its end, so no event is sent and the end is
        // not marked as reported.
        const bool isNews = !m_stopping && !std::exchange(m_reading.endWasReported, true);
        SetState(kStreamEnded);
        if (isNews)
            Deliver(lock, KXEvent::EndOfFile);
        return false;
    }

    // If a growing file gives more frames after its end was reported, the next end is reported
    // again.
    m_reading.endWasReported = false;
    ClearState(kStreamEnded);
    if (!willJump)
        StepBackward(*frame);
    // Done before the event, so that a subscriber can ask for the media description or the key
    // frame from its callback.
    if (!frame->hasOldHeader)
        Remember(frame->packet);
    Deliver(lock, KXEvent::PacketReceived, frame->packet.Get());
    return true;
}

// The pass holds a reference, so this outlives a release from the callback.
void IKXLocalFileR::Deliver(std::unique_lock<CKXMutex>& lock, KXEvent code, CPacket* packet)
{
    // Set before the mutex is released, so that Pause sees the delivery. The mutex must be held
    // just once here, or the unlock would not free it for other threads during the callback.
    m_deliverer = os::CurrentThreadId();
    lock.unlock();
    Emit(code, packet);
    lock.lock();
    m_deliverer = os::kNoThread;
    m_delivered.NotifyAll();
}

void IKXLocalFileR::StepBackward(const Frame& frame)
{
    if (!m_reading.isBackward || !m_reading.index || !frame.isVideo)
        return;
    const IndexEntry* entry = m_reading.index->Before(frame.offset);
    // With entries at 1000, 5000 and 9000, the frame at 5000 leads to 1000. After the one at 1000
    // nothing is left, and the next pass reports the end.
    m_reading.isExhausted = !entry;
    if (entry) {
        m_reading.position = entry->offset;
        OnMovedTo(*entry);
    }
}

void IKXLocalFileR::Remember(const KXPtr<CPacket>& packet)
{
    KXPtr<CKXMediaDesc>& desc = m_reading.mediaDesc;
    if (!desc)
        desc = CKXMediaDesc::Create(CKXMediaDesc::kLocalFile);
    if (packet->IsVideoFrame() && packet->IsKeyKind()) {
        m_reading.lastKeyFrame = packet;
        // The video head comes from the first key frame it can be made from and is then kept,
        // while lastKeyFrame follows each new one.
        if (!desc->video)
            desc->video = KX_CreateVideoHead(packet.Get());
    } else if (packet->IsAudioFrame() && !desc->audio) {
        desc->audio = KX_CreateAudioHead(packet.Get());
    }
}
