/*
 * Writes packets to a record file and picks out the one decoded picture that becomes its cover.
 * Start installs a writer, Write feeds it and notes the time of the first key packet, and
 * TakeCover matches decoded pictures against that time. The lock guards the writer and the cover
 * state. Events the writer emits during Write or Close are held per thread and told to the owner
 * once the lock is free.
 */
#include "KXCore/player/MRVRecorder.h"

#include "KXCore/KXCore.h"
#include "KXMedia/KXVideoCodec.h"
#include "kxbase/KXCallback.h"
#include "kxbase/KXString.h"
#include "os/File.h"

namespace {

// What a recorder's call of its writer on this thread has heard so far.
struct HeldWriterEvents {
    const MRVRecorder* recorder = nullptr;
    CKXHeldEvents* events = nullptr;
};
thread_local HeldWriterEvents t_held;

} // namespace

std::optional<MRVCover> MRVCover::For(std::string url, const std::string& recordPath)
{
    constexpr std::string_view kFormatKey = "&format=";
    const size_t key = url.find(kFormatKey);
    if (key == std::string::npos)
        return std::nullopt;
    const size_t begin = key + kFormatKey.size();
    const size_t end = url.find('&', begin);
    // The format must be followed by another '&': "&format=jpg&" is accepted, while a URL that
    // ends in "&format=jpg" gives no cover.
    if (end == std::string::npos)
        return std::nullopt;
    const std::string extension = url.substr(begin, end - begin);
    const bool isBitmap = KX_EqualNoCase(extension, "bmp");
    if (!isBitmap && !KX_EqualNoCase(extension, "jpg"))
        return std::nullopt;

    // Without a file name the cover takes that of the recording: a.mp4 with format jpg gives
    // "&filename=a.jpg".
    if (url.find("&filename=") == std::string::npos) {
        const std::string folder = os::FolderOf(recordPath);
        const std::string lastFolder = os::FileNameOf(folder.substr(0, folder.size() - 1));
        const std::string name = os::FileNameOf(recordPath);
        url = os::JoinPath(url, lastFolder) + os::kPathSeparator + "&filename=" + name.substr(0, name.rfind('.')) +
              "." + extension;
    }
    return MRVCover{std::move(url), isBitmap ? int(kSnapshotRgb) : int(kCodecJpeg)};
}

bool MRVRecorder::IsRecording() const
{
    CKXGuard guard(m_lock);
    return bool(m_writer);
}

int MRVRecorder::Start(const char* url, const KXRecordTarget& file, const char* coverUrl)
{
    KXPtr<IKXStreamFileW> writer = KXCore_Create<IKXStreamFileW>(IKXStreamFileW::kName, url);
    if (!writer)
        return kNotSupported;
    const int result = writer->Open(file.path.c_str(), file.splitMegabytes, file.splitSeconds, KXNaming::ByTime);
    if (result != kOk)
        return result;
    writer->Connect(this, KXCallback<&MRVRecorder::OnWriterEvent>);

    // A failure above returns before this point, so it leaves the members as they were.
    CKXGuard guard(m_lock);
    m_writer = std::move(writer);
    m_cover = MRVCover::For(coverUrl ? coverUrl : "", file.path);
    m_coverTime = 0;
    return kOk;
}

bool MRVRecorder::Stop()
{
    KXPtr<IKXStreamFileW> writer;
    {
        CKXGuard guard(m_lock);
        // Moving the writer out under the lock lets only one of two concurrent calls close it; the
        // other finds null and returns false.
        writer = std::move(m_writer);
        m_cover.reset();
    }
    if (!writer)
        return false;

    // Closing emits, and subscribers may call the player.
    CKXHeldEvents held = Holding([&] { writer->Close(); });
    // Disconnected only after Close, so that the events of closing are still heard.
    writer->Disconnect(this, KXCallback<&MRVRecorder::OnWriterEvent>);
    held.TellTo(m_owner, m_onWriterEvent);
    return true;
}

int MRVRecorder::Write(CPacket& packet)
{
    CKXHeldEvents held;
    int result = kOk;
    {
        CKXGuard guard(m_lock);
        // A subscriber that hears of a split may stop the recording while the writer is still at work.
        const KXPtr<IKXStreamFileW> writer = m_writer;
        if (!writer)
            return kOk;
        // Zero means no key packet yet, so later key packets leave the time alone.
        if (m_cover && m_coverTime == 0 && packet.IsKeyKind())
            m_coverTime = packet.GetTimePacked();
        held = Holding([&] { result = writer->Write(&packet); });
    }
    held.TellTo(m_owner, m_onWriterEvent);
    return result;
}

template <class Call>
CKXHeldEvents MRVRecorder::Holding(Call&& call)
{
    CKXHeldEvents held;
    // The outer entry is put back afterwards, so a call nested in another recorder's call on the
    // same thread does not lose that one's events.
    const HeldWriterEvents outer = std::exchange(t_held, {this, &held});
    call();
    t_held = outer;
    return held;
}

int MRVRecorder::OnWriterEvent(void* sender, KXEvent code, void* data, intptr_t param)
{
    if (t_held.recorder == this && t_held.events->Hold(sender, code, data, param))
        return kOk;
    return m_onWriterEvent(m_owner, sender, code, data, param);
}

std::optional<MRVCover> MRVRecorder::TakeCover(const CPacket& decoded)
{
    if (!decoded.IsKeyKind())
        return std::nullopt;

    CKXGuard guard(m_lock);
    // With a first recorded key at 500, a decoded key of 460 is passed over and that of 500 gets
    // the cover. The exchange empties it, so it is given once.
    return decoded.GetTimePacked() == m_coverTime ? std::exchange(m_cover, std::nullopt) : std::nullopt;
}
