// Channels for single-purpose requests. Their callbacks run on the network worker.
#pragma once

#include "devicelib/channels/Channel.h"

namespace GX_LIB {

// A serial port of the device. The callback gets each body, with the packet's 16-bit value.
class CDvrTransChannel final : public CDvrChannel {
public:
    using CDvrChannel::CDvrChannel;

    int OnData(const DvrPacket& packet) override;
    // Sends the bytes, whatever the option; older devices take exactly 40. 1 when they were queued, else 0.
    int SetOption(int option, const void* data, int length) override;
};

// The callback gets each body, and the picture callback each whole picture.
class CDvrSnapChannel final : public CDvrChannel {
public:
    CDvrSnapChannel(CDvrDevice& device, DvrChannelType type, DvrOpenParam param);

    int OnData(const DvrPacket& packet) override;
    // What came before belongs to a picture that will not be finished.
    void OnReconnect() override;
    int SetOption(int option, const void* data, int number) override;
    // Writes the counter to an int.
    int GetOption(int option, void* counter) override;

private:
    void Reassemble(const DvrPacket& packet);
    void DropPicture();

    std::atomic<int> m_counter; // read under the link lock, which a callback may want
    // Under the callback lock.
    SnapshotValues m_values;
    Bytes m_picture;
    bool m_isTooLarge = false;
    // Since the link came back, until a picture begins.
    bool m_awaitsFirst = false;
    int m_pictureType = 0;
};

// The callback gets each whole reply, with the device's verdict.
class CDvrUserChannel final : public CDvrChannel {
public:
    using CDvrChannel::CDvrChannel;

    int OnData(const DvrPacket& packet) override;
};

// The callback gets only the device's verdict.
class CDvrControlChannel final : public CDvrChannel {
public:
    using CDvrChannel::CDvrChannel;

    int OnData(const DvrPacket& packet) override;
};

// The callback, then the parameter's position callback, get each body; without the latter, neither does.
class CDvrGpsChannel_mobile final : public CDvrChannel {
public:
    using CDvrChannel::CDvrChannel;

    int OnData(const DvrPacket& packet) override;
};

} // namespace GX_LIB
