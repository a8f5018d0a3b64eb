#pragma once

#include "KXRtsp/rtpnal.h"

// RFC 7798.
class CRTPH265 final : public CRTPMediaNal {
public:
    CRTPH265() : CRTPMediaNal(std::make_unique<CKXH265Head>()) {}

private:
    int OnNalPayload(ByteSpan payload) override;
    int OnFragmentationUnit(ByteSpan payload);
    int OnRecvRTPNal(ByteSpan header, ByteSpan data) override;
    void LogIncompleteFrame() const override;
};
