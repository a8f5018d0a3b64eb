#pragma once

#include "KXMedia/KXSmartFrame.h"
#include "KXMedia/KXStreamSmart.h"
#include "KXMedia/KXVideoCodec.h"
#include "kxbase/KXMutex.h"
#include "kxbase/KXPacketList.h"
#include "kxbase/KXUrl.h"
#include "os/Thread.h"

#include <atomic>

// A view's receiver of analytics results. It passes on every event of its stream, on the stream's thread. With
// decoding it also emits KXEvent::SmartResult on a thread of the decoder pool: data is the IKXSmartFrame, with its
// objects' pictures decoded or cut, and param the address of a CKXMsg whose value is the SmartKind and whose extra is
// the CKXUrl. Its operations are for one thread; those that stop it wait for a running subscriber. A subscriber may
// also stop it from any of its calls: as emissions never overlap, a result or a call of the stream may be waiting for
// that very call, so that stop waits for neither, and neither is told. Stopped from a result, it cannot start again
// inside that call. Destroying it always waits.
class IMRVStreamSmart final : public CKXObject {
public:
    explicit IMRVStreamSmart(bool decode) : m_decode(decode) {}
    ~IMRVStreamSmart() override;

    // kConnectFailed for a text that is no URL; kNotSupported when no module serves its scheme.
    int Open(const char* uri, const char* user, const char* password);
    int Close();
    int Start();
    int Stop();

    int Connect(void* user, KXSignalCallback callback) { return m_signal.Connect(user, callback); }
    int Disconnect(void* user, KXSignalCallback callback) { return m_signal.Disconnect(user, callback); }

private:
    // Without waiting, the stream is let go of on a thread of its own, which the next start or stop waits for.
    void StopStream(bool canWait);
    void TearDown(const KXPtr<IKXStreamSmart>& stream);
    void JoinTeardown();
    bool IsTearingDown();
    void StartDecoding();
    // Without waiting, the decoder is left to the pool's pass, which lets go of it at its next call.
    void StopDecoding(bool canWait);
    bool CanWait() const { return m_isDestroying || !m_signal.IsEmittingHere(); }
    bool IsSameRun(uint64_t stops);

    void OnStreamEvent(void* sender, KXEvent code, void* data, intptr_t param);
    void OnRecv(CPacket* packet);

    void DecodeWork(void* sender, KXEvent code, void* message, intptr_t wait);
    void MakePictures(IKXSmartFrame& frame);
    // What the pictures of one packet may still take when decoded.
    struct DecodeBudget {
        uint64_t pixelsLeft = 0;
        int refused = 0;
    };

    void MakeObjectPictures(IKXSmartFrame& frame, DecodeBudget& budget);
    void CompletePictures(IKXSmartObject& object, const CPacket* framePicture, DecodeBudget& budget);
    // Takes the picture's pixels from the budget, and refuses a picture that needs more.
    KXPtr<CKXPacketPIC> Decode(const CPacket* jpeg, DecodeBudget& budget);

    const bool m_decode;
    std::atomic<bool> m_started = false;
    bool m_isDestroying = false;
    CKXUrl m_url;
    IKXSignal m_signal;
    KXPtr<IKXStreamSmart> m_stream;
    // The receiver whose stream's call this thread is in.
    static thread_local const IMRVStreamSmart* t_streamCallOf;

    CKXMutex m_teardownLock;
    os::Thread m_teardown;
    // A stream whose teardown is still owed.
    KXPtr<IKXStreamSmart> m_streamLeft;

    CKXMutex m_decodeLock;
    // The pass reads these two without the lock, as they change only while no pass runs, or on the pass itself.
    KXPtr<IKXVideoCodec> m_decoder;
    KXPtr<IKXVideoCodec> m_encoder;
    // Packets are queued, and results told, only while it is set.
    bool m_isDecoding = false;
    // A result is told only when no stop came since its packet was taken.
    uint64_t m_stops = 0;
    CKXPacketList m_decodeList;
};

// Closes and deletes the receiver; kNullObject when there is none.
int IMRVStreamSmart_Destroy(std::unique_ptr<IMRVStreamSmart> receiver);
