#pragma once

#include "KXNetCtrl/NETBitRate.h"
#include "KXNetSDK/stream/MediaMemory.h"
#include "KXNetSDK/stream/StateMessage.h"
#include "kxbase/KXStream.h"

// The packet path of the live and the file adapter. It keeps what a late subscriber needs for its first picture.
class IZUTAStreamBase : public IKXStream {
public:
    const char* GetScheme() const override { return "zuta"; }
    int GetBitRate() override;
    int GetMediaDesc(KXPtr<CKXMediaDesc>& desc) override { return m_memory.GetMediaDesc(desc); }
    int GetHeadPacket(KXPtr<CPacket>& packet) override { return m_memory.GetHeadPacket(packet); }

    // Whether an event of the device is a start report that concerns some other URL than this one.
    static bool IsForAnotherStream(KXEvent code, const void* data, const CKXUrl& url);

protected:
    // One whole frame with its header, from a delivery thread of the library. False when it makes no packet.
    bool OnSdkData(ByteSpan frame);
    // Null when memory runs out.
    static KXPtr<CPacket> PacketOf(ByteSpan frame);
    int OnRecvPacket(CPacket& packet);
    // The data of SourceStarted and SourceFailed.
    CKXMsg MakeMessage(int value) const { return MakeStateMessage(Url(), value); }

private:
    CNETBitRate m_meter{1000, 5000};
    CMediaMemory m_memory;
};
