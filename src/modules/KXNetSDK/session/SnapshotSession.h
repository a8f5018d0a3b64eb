#pragma once

#include "KXNetSDK/session/SessionBase.h"

// Asks a device for a still picture, which comes as a packet of the kind kFramePicture. The request names no channel.
class CZUTASnapshot : public CZUTAStreamBase {
public:
    explicit CZUTASnapshot(const std::string& customId);

private:
    int ParseUrl(const CKXUrl& url) override;
    int SendOpen() override { return SendPlay(); }
    int SendPlay() override;
};
