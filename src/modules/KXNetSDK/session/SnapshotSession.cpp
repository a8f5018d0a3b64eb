#include "KXNetSDK/session/SnapshotSession.h"

#include "kxbase/KXLog.h"

namespace {

constexpr uint8_t kBlockSize = 16;
constexpr int kBlockCount = 2;

} // namespace

CZUTASnapshot::CZUTASnapshot(const std::string& customId) : CZUTAStreamBase(ZUTASessionKind::Snapshot)
{
    SetAutoReconnect(false);
    SetCustomID(customId);
}

int CZUTASnapshot::ParseUrl(const CKXUrl& url)
{
    KX_Log("Snapshot: %s\n", url.ForLog().c_str());
    return kOk;
}

// Devices expect exactly these blocks and fields; what they mean to them is not known.
int CZUTASnapshot::SendPlay()
{
    ByteWriter body;
    for (int block = 0; block < kBlockCount; ++block)
        body.I32(-1).I32(-1).I32(0).I32(0);
    ZUTARequest request(ZUTACommand::Snapshot, body.Bytes(Credentials()).View());
    request.Fields().U16(kBlockSize).U16(1).U8(kBlockSize);
    return Send(request);
}
