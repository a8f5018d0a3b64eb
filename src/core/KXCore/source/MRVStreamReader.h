#pragma once

#include "KXCore/source/MRVReader.h"
#include "KXCore/source/MRVStream.h"
#include "KXNetCtrl/NetStreamQueue.h"

// Reads a live URL through its shared source: SetUrl, Start, GetPacket. It never ends by itself, and as a live source
// cannot be held back, frames are thinned when the consumer falls behind.
class IMRVStreamReader final : public IMRVReader {
public:
    // kWrongState when opened already; kBadArgument when it does not parse.
    int SetUrl(const char* url) override;
    int Start() override;
    int Stop() override;
    int Close() override;

    // A started reader whose keys change reads on from the source of its new keys.
    int SetKeys(const char* encrypt, const char* decrypt, const char* media) override;
    // kFailed while not started.
    int RequestKeyFrame() override;
    KXPtr<CPacket> GetPacket() override;

private:
    int OnStreamEvent(void* sender, KXEvent code, void* data, intptr_t param) override;

    CKXNetStreamQueue m_queue{false};
    KXPtr<IMRVStream> m_source;
};
