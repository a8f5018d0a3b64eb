#pragma once

#include "KXCore/HeldEvents.h"
#include "KXMedia/KXLocalUrl.h"
#include "KXMedia/KXStreamFileW.h"
#include "kxbase/KXMutex.h"

#include <optional>
#include <string>

// A picture of a recording's first frame, to be saved when that frame has been decoded.
struct MRVCover {
    std::string url;
    int format = kCodecJpeg;

    // Nothing unless the URL asks for "jpg" or "bmp". Without a file name of its own, the cover takes the recording's
    // name and its last folder.
    static std::optional<MRVCover> For(std::string url, const std::string& recordPath);
};

// The local recording of one player. Safe on any thread. What the writer tells while it writes or closes reaches the
// owner once the recorder's lock, and the writer's own emission, are over.
class MRVRecorder {
public:
    // The owner is subscribed to the writer's events.
    MRVRecorder(void* owner, KXSignalCallback onWriterEvent) : m_owner(owner), m_onWriterEvent(onWriterEvent) {}

    bool IsRecording() const;
    int Start(const char* url, const KXRecordTarget& file, const char* coverUrl);
    // False when there was no recording.
    bool Stop();
    // Nothing happens without a recording. After an error the recording is still there, for the caller to stop.
    int Write(CPacket& packet);
    // The cover, once, when this decoded frame is the one for it.
    std::optional<MRVCover> TakeCover(const CPacket& decoded);

private:
    // Calls the writer, keeping what it tells meanwhile on this thread.
    template <class Call>
    CKXHeldEvents Holding(Call&& call);
    int OnWriterEvent(void* sender, KXEvent code, void* data, intptr_t param);

    void* const m_owner;
    const KXSignalCallback m_onWriterEvent;
    mutable CKXMutex m_lock;
    KXPtr<IKXStreamFileW> m_writer;
    std::optional<MRVCover> m_cover;
    uint32_t m_coverTime = 0; // packed; 0 until the first key frame
};
