// Recordings and state lists as a device reports them.
#pragma once

#include "devicelib/SdkTypes.h"
#include "devicelib/protocol/Packet.h"

namespace GX_LIB {

// A record-search reply's body; a partial entry at its end is ignored.
std::vector<DvrRecordFileInfo> DvrParseRecordList(int channel, ByteSpan body);

struct DvrStateList {
    bool isFirstKind = false;
    Bytes states;
};
DvrStateList DvrParseStateList(const DvrPacket& reply);

// Cuts a file's times down to a request, and returns the size in kilobytes to expect of what is left.
int ClipRecordFile(DvrRecordFileInfo& file, const SdkDateTime& start, const SdkDateTime& end);

} // namespace GX_LIB
