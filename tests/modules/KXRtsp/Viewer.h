#pragma once

#include "KXMedia/KXMsg.h"
#include "KXRtsp/RtspModule.h"
#include "kxbase/KXStream.h"
#include "support/Clip.h"
#include "support/Folders.h"
#include "support/Packets.h"
#include "support/Wait.h"

#include <gtest/gtest.h>

// It makes the URL one of a recording, whose end is reported.
constexpr const char* kRecording = "/tracks?starttime=20240305T100000Z&endtime=20240305T110000Z";
constexpr const char* kPlayedToTheEnd = "4101:0 2116:0 2111:0 ";

// Plays a URL and keeps what comes.
class Viewer {
public:
    explicit Viewer(const std::string& url)
        : stream(KXCast<IKXStream>(KXRtsp_CreateInterface("IKXStream", url.c_str())))
    {
        stream->Connect(this, KXCallback<&Viewer::OnEvent>);
        openResult = stream->Open(CKXUrl(url));
    }

    test::Packets Frames(bool audio = false) const
    {
        const std::lock_guard lock(m_mutex);
        test::Packets frames = m_frames;
        std::erase_if(frames, [&](const auto& frame) { return frame->IsAudioFrame() != audio; });
        return frames;
    }

    // All other events, as "code:value code:value ".
    std::string Events() const
    {
        const std::lock_guard lock(m_mutex);
        return m_events;
    }

    testing::AssertionResult Sees(const std::string& events) const
    {
        if (test::WaitFor([&] { return Events().find(events) != std::string::npos; }))
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << "the events are " << Events();
    }

    [[nodiscard]] bool GetsFrames(size_t count) const
    {
        return test::WaitFor([&] { return Frames().size() >= count; });
    }

private:
    void OnEvent(void*, KXEvent code, void* data, intptr_t)
    {
        const std::lock_guard lock(m_mutex);
        if (code == KXEvent::PacketReceived)
            m_frames.push_back(KXRetain(static_cast<CPacket*>(data)));
        else
            m_events += std::to_string(int(code)) + ":" + std::to_string(static_cast<CKXMsg*>(data)->GetValue()) + " ";
    }

    mutable std::mutex m_mutex;
    test::Packets m_frames;
    std::string m_events;

public:
    // Last, so that it stops before the rest goes.
    const KXPtr<IKXStream> stream;
    int openResult = 0;
};

// What ffmpeg decodes from the frames' payloads.
inline std::vector<std::string> DecodedMd5(const test::Packets& frames, const std::string& extension)
{
    const test::TempFolder folder;
    test::WriteText(folder.Path("got." + extension), test::Payloads(frames));
    return test::FrameMd5(folder.Path("got." + extension));
}
