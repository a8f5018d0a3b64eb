#pragma once

#include "KXMedia/StreamKeys.h"

#include <utility>

// What a real stream is known by: its full URL and the digest of its keys.
using StreamName = std::pair<std::string, KXMD5Digest>;

// The one source of a URL and its keys, shared by all who play or download it with those keys. The real stream is open
// while there is a subscriber, and all its events are relayed. Operations on it give kWrongState while it is not open.
class IMRVStream final : public IKXStream {
public:
    int Release() override;
    const char* GetScheme() const override { return "IMRVSTREAM"; }

    // A stream that is open for subscribers stays as it is.
    int SetUrl(const char* url) override;
    int Open(const CKXUrl& url) override;
    // Opens the real stream, even without a subscriber; a failure is also emitted as SourceFailed.
    int Start() override;
    // Closes the real stream, unless there is a subscriber.
    int Stop() override;
    int Close() override { return Stop(); }
    // Succeeds even when the real stream does not open. The next subscriber tries again.
    int Connect(void* user, KXSignalCallback callback) override;
    int Disconnect(void* user, KXSignalCallback callback) override;

    // Its keys are what it is, as those who share it rely on them: kOk for equal keys, and kWrongState for others,
    // whose owner takes the source of its own keys.
    int SetKeys(const char* encrypt, const char* decrypt, const char* media) override;
    int GetBitRate() override;
    int GetMediaDesc(KXPtr<CKXMediaDesc>& desc) override;
    int GetHeadPacket(KXPtr<CPacket>& packet) override;
    int SendData(intptr_t data) override;
    int RequestKeyFrame() override;
    int Pause() override;
    int Resume() override;
    int SendUserData(int kind, ByteSpan first, ByteSpan second) override;
    int SendRequest(int first, int second) override;
    int SendBuffers(int kind, ByteSpan first, ByteSpan second, ByteSpan third) override;

private:
    friend int IMRVStream_GetOrCreate(KXPtr<IMRVStream>& source, const CKXUrl& url, const StreamKeys& keys);

    enum class Change { Subscribers, HoldOpen, LetGo, Released };

    explicit IMRVStream(StreamKeys keys) : m_keys(std::move(keys)), m_keysDigest(m_keys.Digest()) {}

    // Opens or closes the real stream until it is as the subscribers want. One thread at a time does so; a change that
    // comes meanwhile is left to it, as it may be waiting for the very callback that makes the change. The one that
    // settles a released source deletes it.
    int Settle(Change change);
    int OpenInner();
    void CloseInner();
    int ReportFailure(int result, const CKXUrl& url);
    KXPtr<IKXStream> Inner() const;
    int OnSourceEvent(void* sender, KXEvent code, void* data, intptr_t param);

    // A camera limits its sessions, so a URL has one real stream at a time for each set of keys, also while one source
    // goes and the next comes. False when another source has it: this one is settled again once it is free.
    bool ClaimUrl(const StreamName& name);
    static void FreeUrl(const StreamName& name);

    const StreamKeys m_keys;
    const KXMD5Digest m_keysDigest;

    // m_mutex guards these. It is never held while the real stream or a subscriber is called.
    KXPtr<IKXStream> m_inner;
    StreamName m_innerName;
    bool m_heldOpen = false;
    bool m_settling = false;
    bool m_changed = false;
    bool m_released = false;
};

// URLs are compared exactly, credentials included, and keys by their digests.
int IMRVStream_GetOrCreate(KXPtr<IMRVStream>& source, const CKXUrl& url, const StreamKeys& keys);
