#pragma once

#include "devicelib/protocol/ControlRequests.h"
#include "devicelib/protocol/MediaRequests.h"
#include "devicelib/protocol/QueryRequests.h"
#include "devicelib/protocol/Routing.h"
#include "devicelib/protocol/ServiceRequests.h"
#include "kxbase/KXPtr.h"
#include "os/Mutex.h"

#include <mutex>
#include <variant>

namespace GX_LIB {

class CDvrChannel;
class CDvrDevice;
class CFrameQueue;

// The base of devices and channels: counted, and told what happens to their link.
class CConnect {
public:
    virtual ~CConnect() = default;
    CConnect(const CConnect&) = delete;
    CConnect& operator=(const CConnect&) = delete;

    // Both give the new count. Once that has reached 0 the object is going away, and AddRef leaves it so.
    int AddRef();
    int Release();

    virtual void OnReconnect() {}
    virtual void OnDisconnect() {}

protected:
    CConnect() = default;

private:
    std::atomic<int> m_references = 1;
};

// What `data` and `value` are is up to the channel's class.
using ChannelCallback = std::function<int(CDvrChannel& channel, const void* data, int length, int value)>;

using PictureCallback = std::function<void(int channel, ByteSpan picture, int pictureType, int value)>;
struct SnapshotValues {
    PictureCallback onPicture;
    int value = 0;
    int counter = 0; // of the pictures that are still expected
};

struct DvrOpenParam {
    ChannelCallback callback;
    int channel = 0; // for alarms the DvrListenMode, for a transparent channel the port
    int subType = 0; // for media the stream
    int key = 0;     // for media the SdkLinkType, for a transparent channel the port setting
    std::variant<std::monostate, QueryValues, ConfigValues, ControlValues, PreviewGroup, DownloadRequest, TalkValues,
                 UpgradeValues, TransferValues, UserValues, GpsValues, SnapshotValues>
        values;
    // Tells a delivery thread that Deliver has work. Runs on the network worker.
    std::function<void()> onQueued;
    // The second callback of a GPS channel.
    std::function<void(ByteSpan position)> onPosition;

    // The family's values; all zero when none were given.
    template <class Values>
    const Values& Get() const
    {
        static const Values kNone{};
        const Values* given = std::get_if<Values>(&values);
        return given ? *given : kNone;
    }
};

enum DvrChannelOption : int {
    kOptionDropCallback = 100,
    // Of a snapshot channel.
    kOptionPictureCallback = 100, // `data` points to a PictureCallback
    kOptionPictureValue = 101,
    kOptionPictureCounter = 102, // a positive number counts one more picture as expected, any other ends the count
};

// One stream or request on a device. Whoever holds a channel also holds its device.
class CDvrChannel : public CConnect {
public:
    CDvrChannel(CDvrDevice& device, DvrChannelType type, DvrOpenParam param);

    CDvrDevice& Device() const { return m_device; }
    DvrChannelType Type() const { return m_type; }
    const DvrOpenParam& Param() const { return m_param; }

    // One whole packet, on the network worker, which must not be kept waiting.
    virtual int OnData(const DvrPacket& packet);
    virtual void OnEndOfData() {}
    // Hands queued frames to the callback, on a module's delivery thread.
    virtual void Deliver() {}

    // Sends the open request again, after a link has come back.
    virtual bool Resume() { return true; }
    // Waits for a running callback, stops the stream and leaves the device. False when it was closed before.
    virtual bool Close();
    // As Close, with no word to the device: for an open that failed.
    void Abandon();

    virtual bool Pause(int /*value*/) { return true; }
    virtual bool Control(int /*code*/, int /*value*/) { return true; }
    virtual int GetOption(int /*option*/, void* /*argument*/) { return 0; }
    virtual int SetOption(int /*option*/, const void* /*data*/ = nullptr, int /*length*/ = 0) { return 0; }
    virtual uint64_t GetProgress() const { return 0; }
    // Whether it has waited more than so long for data that its device was asked to send.
    virtual bool IsOverdue(uint64_t /*limitMs*/) const { return false; }

    virtual void StartCount();
    virtual void AddCount(size_t bytes);
    // The bytes since StartCount; counting then stops.
    virtual int64_t TakeCount();

protected:
    static constexpr int kNoCallback = -1;

    // Part of Close; for the families that use sub-links, under the device's link lock.
    virtual void SendStop() {}

    bool IsClosed() const { return m_isClosed; }
    // For a further callback, which Close is to wait for too. It is called under this lock, unless IsClosed.
    std::unique_lock<os::Mutex> LockCallback() { return std::unique_lock(m_callbackLock); }
    bool HasCallback() const { return m_hasCallback; }
    // The callback's result, or kNoCallback.
    int Call(const void* data, int length, int value = 0);
    int Call(ByteSpan bytes, int value = 0) { return Call(bytes.data(), int(bytes.size()), value); }
    // Counts a packet unless its callback answered 0, and passes that answer on.
    int CountUnlessRefused(const DvrPacket& packet, int answer);
    void DropCallback();
    void NotifyQueued() const;
    // As OnData, for a packet whose body is a part of a stream of frames.
    int QueueFrames(CFrameQueue& frames, const DvrPacket& packet);

private:
    CDvrDevice& m_device;
    const DvrChannelType m_type;
    const DvrOpenParam m_param;

    os::Mutex m_callbackLock; // held while the callback runs
    std::atomic<bool> m_hasCallback;
    std::atomic<bool> m_isClosed = false;
    std::atomic<bool> m_isCounting = false;
    std::atomic<uint32_t> m_byteCount = 0;
};

} // namespace GX_LIB
