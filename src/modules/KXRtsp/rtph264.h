#pragma once

#include "KXRtsp/rtpnal.h"

// RFC 6184.
class CRTPH264 final : public CRTPMediaNal {
public:
    CRTPH264() : CRTPMediaNal(std::make_unique<CKXH264Head>()) {}

private:
    int OnNalPayload(ByteSpan payload) override;
    int OnFragmentationUnit(ByteSpan payload);
    int OnRecvRTPNal(ByteSpan header, ByteSpan data) override;
    void LogIncompleteFrame() const override;
};
