#pragma once

#include "KXCore/player/MRVDecoder.h"
#include "KXCore/source/MRVStream.h"
#include "KXNetCtrl/NETBitRate.h"
#include "KXNetCtrl/NETDataQueue.h"

// Plays one live URL for all the views that show it with the same keys. It starts and stops by its subscriptions: any
// subscriber or window keeps the source open, and a window or a packet subscriber keeps the video decoder.
class IMRVStreamPlayer final : public IMRVDecoder {
public:
    int Release() override;

    int Pause() override;
    int Resume() override;
    int GetBitRate(uint64_t& rate) override;
    // Its keys are what it is, as the views that share it rely on them: kOk for equal keys, and kWrongState for
    // others, with which a view takes the player of those keys.
    int SetCredentials(const char* encrypt, const char* decrypt, const char* media) override;
    // The new queue takes over at the next key frame.
    int SetQueueKind(int kind) override;
    int GetQueueKind() override;
    int RequestKeyFrame() override;
    int SendData(intptr_t data) override;
    int SendUserData(int kind, ByteSpan first, ByteSpan second) override;
    int SendRequest(int first, int second) override;
    int SendBuffers(int kind, ByteSpan first, ByteSpan second, ByteSpan third) override;

private:
    friend int IMRVStreamPlayer_GetOrCreate(KXPtr<IMRVStreamPlayer>& player, const char* url, const StreamKeys& keys);

    IMRVStreamPlayer(std::shared_ptr<IMRVDecoderThread> worker, const StreamKeys& keys);

    int DescribeFile(const char* url, KXRecordTarget& file) override;
    int StartDelivery() override;
    void StopDelivery() override;
    // Brings the decoder and the source in line with the subscribers and windows. One thread at a time does so; a
    // change that comes meanwhile is left to it, as it may be waiting for the very callback that makes the change.
    void Deliver(bool start);
    void DeliverOnce(bool start, bool stop);
    void OpenSource();
    void ReleaseSource();
    KXPtr<IMRVStream> Source() const;
    void RunQueue(bool run);

    int OnStreamEvent(void* sender, KXEvent code, void* data, intptr_t param) override;
    void OnPacket(CPacket& packet);
    void Enqueue(CPacket& packet);
    void WorkerStep(int& wait) override;
    void VideoWork(int& wait);

    const KXMD5Digest m_keysDigest;
    CNETBitRate m_meter{100, 5000};
    // Set while the step has nothing to do until it is woken; changed under the video lock.
    std::atomic<bool> m_asleep = false;

    // Guards the rest.
    mutable CKXMutex m_videoLock;
    KXPtr<IMRVStream> m_source;
    std::unique_ptr<INETDataQueue> m_queue;
    int m_queueKind = kQueuePaced;
    bool m_rebuildPending = false;
    bool m_delivering = false;
    bool m_startPending = false;
    bool m_stopPending = false;
    CKXTimeout m_queueClearTimeout;
};

// kBadArgument when the URL does not parse. URLs are compared exactly as they are rebuilt, credentials included, and
// keys by their digests.
int IMRVStreamPlayer_GetOrCreate(KXPtr<IMRVStreamPlayer>& player, const char* url, const StreamKeys& keys);
