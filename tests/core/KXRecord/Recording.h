// What the tests of writers and readers share.
#pragma once

#include "KXMedia/KXMsg.h"
#include "KXMedia/KXStreamFileW.h"
#include "KXRecord/RecordModule.h"
#include "support/Folders.h"
#include "support/Packets.h"

#include <gtest/gtest.h>

namespace test {

// Frame `number` of a stream with 10 frames a second and a key frame every 10. Its payload begins like H.264, and its
// last byte is the number.
inline KXPtr<CPacket> NumberedFrame(int number, size_t size = 101)
{
    const bool isKey = number % 10 == 0;
    std::vector<uint8_t> payload = {0, 0, 0, 1, uint8_t(isKey ? 0x67 : 0x41)};
    payload.resize(size - 1, 0x55);
    payload.push_back(uint8_t(number));
    KXPtr<CPacket> packet = CPacket::Create(isKey ? kFrameKey : kFramePredicted, kCodecH264, payload);
    CKXTime time = ClipStart();
    time.AddMilliseconds(uint32_t(number) * 100);
    packet->SetTime(time);
    packet->SetFrameRate(10);
    packet->SetWidth(640);
    packet->SetHeight(480);
    return packet;
}

// From the first up to, but without, the end.
inline Packets NumberedFrames(int first, int end, size_t size = 101)
{
    Packets packets;
    for (int number = first; number < end; ++number)
        packets.push_back(NumberedFrame(number, size));
    return packets;
}

// A writer, with the files that it has reported as closed: "name part" or "name end", and an error if there is one.
class Recorder {
public:
    explicit Recorder(KXPtr<IKXStreamFileW> writer) : m_writer(std::move(writer))
    {
        m_writer->Connect(this, KXCallback<&Recorder::OnClosed>);
    }
    explicit Recorder(const std::string& format)
        : Recorder(KXCast<IKXStreamFileW>(KXRecord_CreateInterface(
              "IKXStreamFileW", ("filew://local/type=rec&format=" + format + "&pathname=x").c_str())))
    {
    }

    IKXStreamFileW* operator->() const { return m_writer.Get(); }

    int Open(const std::string& nativePath, uint32_t megabytes = 0, uint32_t seconds = 0,
             KXNaming naming = KXNaming::ByTime)
    {
        return m_writer->Open(LocalPath(nativePath).c_str(), megabytes, seconds, naming);
    }

    // Stops at the first error.
    int Write(const Packets& packets)
    {
        int result = kOk;
        for (size_t i = 0; i < packets.size() && result == kOk; ++i)
            result = m_writer->Write(packets[i].Get());
        return result;
    }

    void Record(const std::string& nativePath, const Packets& packets)
    {
        ASSERT_EQ(Open(nativePath), kOk);
        ASSERT_EQ(Write(packets), kOk);
        ASSERT_EQ(m_writer->Close(), kOk);
    }

    std::vector<std::string> closed;

private:
    void OnClosed(void*, KXEvent, void* data, intptr_t)
    {
        const CKXMsg& message = *static_cast<CKXMsg*>(data);
        const std::string path = message.Text();
        closed.push_back(path.substr(path.find_last_of("/\\") + 1) + (message.GetFlags() == 4 ? " part" : " end") +
                         (message.GetValue() != kOk ? std::to_string(message.GetValue()) : ""));
    }

    const KXPtr<IKXStreamFileW> m_writer;
};

} // namespace test
