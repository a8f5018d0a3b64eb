#pragma once

#include "KXMedia/StreamKeys.h"
#include "KXNetCtrl/NETBitRate.h"

class CKXFileDesc;

// Turns a pushed stream into a pulled one: queues what its source emits, for a consumer that polls. The source's
// events are relayed on the source's thread. Make one with KXMake; the consumer calls it from one thread at a time.
class IMRVReader : public IKXStream {
public:
    const char* GetScheme() const override { return "IMRVReader;"; }
    // For the next source.
    int SetKeys(const char* encrypt, const char* decrypt, const char* media) override;

    // The descriptor is borrowed until Close. Without a start or an end, the descriptor's holds.
    virtual int OpenFile(CKXFileDesc* /*file*/, const CKXTime* /*start*/ = nullptr, const CKXTime* /*end*/ = nullptr)
    {
        return kNotSupported;
    }
    virtual CKXFileDesc* GetFileDesc() const { return nullptr; }
    virtual int SeekTime(const CKXTime& /*time*/, bool /*force*/) { return kNotSupported; }

    // Null when nothing waits.
    virtual KXPtr<CPacket> GetPacket() { return nullptr; }
    // Holds the source back while much is queued, and lets it go again. The consumer calls it on every pass.
    virtual void Throttle() {}
    // No more will arrive; IsDrained tells whether all that did has been taken.
    virtual bool IsEnd() const { return false; }
    virtual bool IsDrained() const { return false; }

    // Bits a second.
    uint32_t GetRecvBitRate() { return m_meter.GetBitRate(); }
    uint64_t GetRecvCount() const { return m_recvCount; }

protected:
    virtual int OnStreamEvent(void* sender, KXEvent code, void* data, intptr_t param);

    // Gives the source the keys, and subscribes to it.
    void Subscribe(IKXStream& source);
    void Unsubscribe(IKXStream& source);
    const StreamKeys& Keys() const { return m_keys; }

private:
    CNETBitRate m_meter{100, 5000};
    std::atomic<uint64_t> m_recvCount = 0;
    StreamKeys m_keys;
};
