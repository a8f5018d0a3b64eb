#pragma once

#include "KXRtsp/rtpmedia.h"

// G.711 A-law. The other codecs whose payloads pass unchanged differ only in their number.
class CRTPPCMA : public CRTPMediaAudio {
public:
    explicit CRTPPCMA(int codec = kCodecG711A) : m_codec(codec) {}
    int FillMediaDesc(CKXMediaDesc& desc) const override { return desc.SetAudioCodec(m_codec); }

private:
    int OnPayload(const CRTPParser& packet) override { return Collect(packet.payload) ? kOk : kFull; }
    int PackFrame() override;

    const int m_codec;
};

struct CRTPPCMU final : CRTPPCMA {
    CRTPPCMU() : CRTPPCMA(kCodecG711U) {}
};

struct CRTPADPCM final : CRTPPCMA {
    CRTPADPCM() : CRTPPCMA(kCodecG726Ex) {}
};

struct CRTPADPCMLE final : CRTPPCMA {
    CRTPADPCMLE() : CRTPPCMA(kCodecG726) {}
};

// RFC 3640. Each access unit becomes one ADTS frame.
class CRTPAAC final : public CRTPMediaAudio {
public:
    int SetFmtp(std::string_view parameters) override;
    int FillMediaDesc(CKXMediaDesc& desc) const override { return desc.SetAudioCodec(kCodecAac); }

private:
    int OnPayload(const CRTPParser& packet) override;
    int PackFrame() override;
    void Reset(bool lost) override;
    void DeliverUnit(ByteSpan unit) const;

    int m_objectType = 0;
    int m_frequencyIndex = 0;
    int m_channelConfiguration = 0;
    // The bits of an AU header that hold the size; 0 when packets have no such headers.
    int m_sizeLength = 0;
    // Of the units that m_frame holds, or is to hold, back to back.
    std::vector<size_t> m_unitSizes;
    size_t m_announcedBytes = 0;
};
