#pragma once

#include "kxbase/ByteReader.h"
#include "kxbase/KXInterface.h"
#include "kxbase/KXMutex.h"
#include "kxbase/KXPacket.h"
#include "kxbase/KXSignal.h"

class CKXMediaDesc;
class CKXUrl;

// Bit numbers of a stream's state word.
enum KXStreamState : int {
    kStreamCreated = 0,
    kStreamOpened = 1,
    kStreamRunning = 4,
    kStreamEnded = 5, // or failed
    kStreamPaused = 6,
    kStreamRestarted = 17,
};

// What stands between every producer of frames and its users. Packets and status come as events of its signal, on
// the stream's own threads. The last Release stops and deletes it.
class IKXStream : public IKXInterface {
public:
    IKXStream();
    ~IKXStream() override;

    const char* GetName() const override { return "IKXStream"; }

    virtual int SetUrl(const char* url);
    virtual int Open(const CKXUrl& url);
    virtual int Start() { return kOk; }
    virtual int Stop() { return kOk; }
    virtual int Close() { return kOk; }
    virtual int Connect(void* user, KXSignalCallback callback) { return m_signal.Connect(user, callback); }
    virtual int Disconnect(void* user, KXSignalCallback callback) { return m_signal.Disconnect(user, callback); }
    // Kilobytes a second.
    virtual int GetBitRate() { return 0; }
    // A copy; kWrongState while none is known.
    virtual int GetMediaDesc(KXPtr<CKXMediaDesc>& /*desc*/) { return kNotSupported; }
    virtual int GetHeadPacket(KXPtr<CPacket>& packet);
    // The value is the stream's to interpret: a live session takes it as the sub-stream to switch to.
    virtual int SendData(intptr_t /*data*/) { return kNotSupported; }
    virtual int SetKeys(const char* /*encrypt*/, const char* /*decrypt*/, const char* /*media*/)
    {
        return kNotSupported;
    }
    virtual int RequestKeyFrame() { return kNotSupported; }
    virtual int SetBitrate(int /*value*/, int /*second*/) { return kNotSupported; }
    virtual int Pause() { return kNotSupported; }
    virtual int Resume() { return kNotSupported; }
    // Direction: 1 forward, -1 backward.
    virtual int SetDirection(int /*direction*/, int /*speed*/) { return kNotSupported; }
    virtual int SetSpeed(int /*direction*/, int /*speed*/) { return kNotSupported; }
    virtual int SendUserData(int /*kind*/, ByteSpan /*first*/, ByteSpan /*second*/) { return kNotSupported; }
    virtual int SendRequest(int /*first*/, int /*second*/) { return kNotSupported; }
    virtual int SendBuffers(int /*kind*/, ByteSpan /*first*/, ByteSpan /*second*/, ByteSpan /*third*/)
    {
        return kNotSupported;
    }
    virtual int ReservedA(int) { return kNotSupported; }
    // Local files return the seconds from their start.
    virtual int Seek(const CKXTime& /*time*/) { return kNotSupported; }
    virtual bool IsPaused() { return false; }
    virtual int ReservedB(int) { return kNotSupported; }
    virtual int ReservedC(int) { return kNotSupported; }
    virtual int ReservedD(int) { return kNotSupported; }
    virtual int ReservedE(int, int) { return kNotSupported; }
    virtual int GetLength(uint64_t& /*length*/) { return kNotSupported; }
    virtual int SeekPosition(int /*frame*/) { return kNotSupported; }
    // From 0 to 1.
    virtual int SeekRatio(float /*ratio*/) { return kNotSupported; }
    virtual bool IsIndexed() { return false; }
    virtual int SeekIndex(int /*frame*/) { return kNotSupported; }
    // kFailed at the end position; ReadAnyPacket reads on beyond it.
    virtual int ReadPacket(KXPtr<CPacket>& /*packet*/) { return kNotSupported; }
    virtual int ReadAnyPacket(KXPtr<CPacket>& /*packet*/) { return kNotSupported; }
    virtual int GetPosition(uint64_t& /*position*/) { return kNotSupported; }
    virtual int SetOption(int /*value*/) { return kNotSupported; }

    // These take no lock.
    uint32_t GetStates() const { return m_states; }
    bool TestState(int bit) const { return (m_states & KX_Bit(bit)) != 0; }
    void SetState(int bit) { m_states |= KX_Bit(bit); }
    void SetOnlyState(int bit) { m_states = KX_Bit(bit); }
    void ClearState(int bit) { m_states &= ~KX_Bit(bit); }
    void ClearAllStates() { m_states = 0; }
    int SetError(int error) { return m_error = error; }
    int GetError() const { return m_error; }

    // Written only by SetUrl and Open.
    CKXUrl& Url() { return *m_url; }
    const CKXUrl& Url() const { return *m_url; }

protected:
    void FinalRelease() override;

    // With this stream, as an IKXStream, for the sender.
    int Emit(KXEvent code, void* data = nullptr, intptr_t param = 0) { return m_signal.Emit(this, code, data, param); }

    IKXSignal m_signal;
    // For an implementation's own fields.
    mutable CKXMutex m_mutex;

private:
    const std::unique_ptr<CKXUrl> m_url;
    std::atomic<uint32_t> m_states = 0;
    std::atomic<int> m_error = 0;
};
