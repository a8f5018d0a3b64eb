#pragma once

#include "KXRtsp/JpegHeaders.h"
#include "KXRtsp/rtpmedia.h"

// RFC 2435. A picture that has lost a fragment is dropped.
class CRTPMJPEG final : public CRTPMediaVideo {
public:
    // There is no video head.
    int FillMediaDesc(CKXMediaDesc&) const override { return kWrongState; }

private:
    int OnPayload(const CRTPParser& packet) override;
    int PackFrame() override;

    JpegFormat m_format;
    bool m_hasLastFragment = false;
};
