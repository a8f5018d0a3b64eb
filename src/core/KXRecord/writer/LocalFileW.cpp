#include "KXRecord/writer/LocalFileW.h"

#include "KXMedia/KXLocalFile.h"
#include "KXMedia/KXMsg.h"
#include "KXMedia/KXPartNames.h"
#include "kxbase/KXString.h"

namespace {

// A stream whose sound has gone on this long, or for this many packets, without any video is taken for sound alone.
constexpr int64_t kSoundOnlyAfterMs = 2000;
constexpr size_t kSoundOnlyAfterPackets = 200;

} // namespace

int IKXLocalFileW::Open(const char* path, uint32_t splitMegabytes, uint32_t splitSeconds, KXNaming naming)
{
    path = KX_SkipSpaces(path);
    if (KX_StrIsEmpty(path))
        return kBadArgument;
    // A subscriber may release the writer as it hears that the last file is closed.
    const KXPtr<IKXLocalFileW> self = KXTryRetain(this);
    Close();
    if (const int result = OpenFile(path); result != kOk)
        return result;
    m_firstPath = path;
    m_splitMegabytes = splitMegabytes;
    m_splitSeconds = splitSeconds;
    m_naming = naming;
    m_partNumber = 1;
    m_awaitsKeyFrame = true;
    m_heldSound.clear();
    m_hasVideo = false;
    m_isSoundOnly = false;
    m_format.reset();
    return kOk;
}

int IKXLocalFileW::Write(const CPacket* packet)
{
    // A subscriber may release the writer as it hears of a finished part, and the next part begins all the same.
    const KXPtr<IKXLocalFileW> self = KXTryRetain(this);
    if (!self || m_path.empty())
        return kWrongState;
    // A header that claims more than its buffer holds would make the rest of the file unreadable.
    if (!packet || packet->Frame().empty() || packet->Payload().size() != packet->GetPayloadLength())
        return kBadArgument;
    if (m_awaitsKeyFrame && !CanBeginRecording(*packet))
        return AwaitKeyFrame(*packet);
    m_awaitsKeyFrame = false;
    m_heldSound.clear();
    return Store(*packet);
}

int IKXLocalFileW::Store(const CPacket& packet)
{
    NoteFormat(packet);
    if (const int result = SplitIfDue(packet); result != kOk)
        return result;
    const int result = WriteToContainer(packet);
    if (result == kOk)
        m_payloadBytes += packet.GetPayloadLength();
    return result;
}

// Until the first key frame nothing is written, unless the stream turns out to have no video to wait for.
int IKXLocalFileW::AwaitKeyFrame(const CPacket& packet)
{
    m_hasVideo = m_hasVideo || (!packet.IsAudioFrame() && !packet.IsSmartFrame());
    if (m_hasVideo || !packet.IsAudioFrame()) {
        m_heldSound.clear();
        return kOk;
    }
    // The caller keeps its packet.
    KXPtr<CPacket> copy = CPacket::FromFrame(packet.Frame());
    if (!copy)
        return kOutOfMemory;
    m_heldSound.push_back(std::move(copy));
    if (!IsSoundOnly())
        return kOk;

    const std::vector<KXPtr<CPacket>> held = std::move(m_heldSound);
    m_heldSound.clear();
    if (!HoldsSoundAlone())
        return kNotSupported;
    m_awaitsKeyFrame = false;
    m_isSoundOnly = true;
    for (const KXPtr<CPacket>& sound : held) {
        if (const int result = Store(*sound); result != kOk)
            return result;
    }
    return kOk;
}

bool IKXLocalFileW::IsSoundOnly() const
{
    const int64_t heardMs =
        m_heldSound.back()->GetTime().ToCalendarMs() - m_heldSound.front()->GetTime().ToCalendarMs();
    return heardMs >= kSoundOnlyAfterMs || m_heldSound.size() >= kSoundOnlyAfterPackets;
}

int IKXLocalFileW::SetNumberedNames(bool numbered)
{
    m_numberedNames = numbered;
    return kOk;
}

int IKXLocalFileW::SetUnfinishedNames(bool unfinished)
{
    m_unfinishedNames = unfinished;
    return kOk;
}

int IKXLocalFileW::CloseUnfinished(bool keep)
{
    if (m_path.empty())
        return kOk;
    const int result = FinishContainer();
    const std::string path = std::exchange(m_path, {});
    const std::string unfinished = m_unfinishedNames ? KX_UnfinishedPath(path, KXFileKind::Recording) : path;
    if (!keep && !unfinished.empty())
        os::RemoveFile(unfinished);
    EmitClosed(m_unfinishedNames ? path + kUnfinishedSuffix : path, result, kBitRecordingEnded);
    return result;
}

void IKXLocalFileW::FinalRelease()
{
    // Subscribers may be gone by now, so the file is finished without an event.
    if (!m_path.empty())
        FinishContainer();
    delete this;
}

int IKXLocalFileW::OpenFile(const std::string& path)
{
    if (const int result = CreateContainer(m_unfinishedNames ? path + kUnfinishedSuffix : path); result != kOk)
        return result;
    m_path = path;
    m_openTime.SetNowLocal();
    m_payloadBytes = 0;
    m_startMs.reset();
    m_replacedFormat.reset();
    return kOk;
}

int IKXLocalFileW::CloseFile(int reasonBit)
{
    if (m_path.empty())
        return kOk;
    const int result = FinishContainer();
    EmitClosed(NameClosedFile(std::exchange(m_path, {}), result), result, reasonBit);
    return result;
}

void IKXLocalFileW::EmitClosed(const std::string& path, int result, int reasonBit)
{
    CKXMsg message(result);
    message.SetFlag(result == kOk ? reasonBit : kBitRecordingEnded);
    message.SetText(path.c_str());
    message.SetExtra(&m_openTime);
    Emit(KXEvent::RecordFileClosed, &message);
}

// A file that did not close whole keeps its unfinished name.
std::string IKXLocalFileW::NameClosedFile(const std::string& path, int result) const
{
    if (!m_unfinishedNames)
        return path;
    const std::string unfinished = KX_UnfinishedPath(path, KXFileKind::Recording);
    const std::string named =
        result == kOk && !unfinished.empty() ? KX_GiveFinishedName(unfinished, KXFileKind::Recording) : "";
    return named.empty() ? path + kUnfinishedSuffix : named;
}

void IKXLocalFileW::NoteFormat(const CPacket& packet)
{
    const std::optional<Format> format = FormatOf(packet);
    if (!format || format == m_format || m_naming == KXNaming::None)
        return;
    if (!m_replacedFormat)
        m_replacedFormat = m_format;
    m_format = format;
}

bool IKXLocalFileW::IsSplitDue(const CPacket& packet)
{
    if (m_splitMegabytes != 0)
        return m_payloadBytes >> 20 >= m_splitMegabytes;
    if (m_splitSeconds == 0)
        return false;
    // A device's clock may be set back.
    const int64_t now = packet.GetTime().ToCalendarMs();
    m_startMs = std::min(m_startMs.value_or(now), now);
    return now >= *m_startMs + int64_t(m_splitSeconds) * 1000;
}

int IKXLocalFileW::SplitIfDue(const CPacket& packet)
{
    const bool canBeginPart = m_isSoundOnly ? packet.IsAudioFrame() : CanBeginPart(packet);
    const bool isDue = canBeginPart && (IsSplitDue(packet) || m_replacedFormat);
    if (!isDue && !(CanBeginRecording(packet) && IsNearlyFull()))
        return kOk;
    if (isDue)
        OnSplit(m_replacedFormat);
    return StartNextPart(!isDue);
}

int IKXLocalFileW::StartNextPart(bool isForced)
{
    if (const int result = CloseFile(kBitPartFollows); result != kOk)
        return result;
    const std::string path = NextFileName(isForced);
    return path.empty() ? kBadArgument : OpenFile(path);
}

std::string IKXLocalFileW::NextFileName(bool isForced)
{
    ++m_partNumber;
    if (m_numberedNames)
        return KX_AppendPartNumber(m_firstPath, m_partNumber - 1);
    switch (m_naming) {
    case KXNaming::ByTime: return KX_UnusedName(KX_NextTimeName(m_firstPath));
    case KXNaming::Numbered: return KX_ReplacePartNumber(m_firstPath, m_partNumber);
    default: return isForced ? KX_AppendPartNumber(m_firstPath, m_partNumber) : "";
    }
}
