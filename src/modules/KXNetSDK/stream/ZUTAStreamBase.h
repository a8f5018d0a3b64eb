#pragma once

#include "KXMedia/KXMediaDesc.h"
#include "KXMedia/KXMsg.h"
#include "KXNetCtrl/NETBitRate.h"
#include "kxbase/KXStream.h"

// The packet path of the live and the file adapter. It keeps what a late subscriber needs for its first picture.
class IZUTAStreamBase : public IKXStream {
public:
    const char* GetScheme() const override { return "zuta"; }
    int GetBitRate() override;
    int GetMediaDesc(KXPtr<CKXMediaDesc>& desc) override;
    int GetHeadPacket(KXPtr<CPacket>& packet) override;

    // Whether an event of the device is a start report that concerns some other URL than this one.
    static bool IsForAnotherStream(KXEvent code, const void* data, const CKXUrl& url);

protected:
    // One whole frame with its header, from a delivery thread of the library. False when it makes no packet.
    bool OnSdkData(ByteSpan frame);
    int OnRecvPacket(CPacket& packet);
    // The data of SourceStarted and SourceFailed.
    CKXMsg MakeMessage(int value) const;

private:
    void Remember(CPacket& packet);

    CNETBitRate m_meter{1000, 5000};
    CKXMutex m_mediaLock;
    KXPtr<CKXMediaDesc> m_desc;
    KXPtr<CPacket> m_lastKeyFrame;
};
