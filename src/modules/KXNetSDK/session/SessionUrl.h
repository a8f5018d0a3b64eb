// What the paths of URLs ask of sessions. Channels and sub-streams are as the URL counts them.
#pragma once

#include "KXNetSDK/stream/StreamUrl.h"

struct SessionStream {
    uint32_t idc = 1;
    uint32_t ids = 1;
};

// "idc=%u&ids=%u", with a sub-stream of at least 1.
std::optional<SessionStream> ParseSessionStream(std::string_view path);

// A file by its descriptor or, when there is none, a channel's time span.
struct SessionFile : FileAddress {
    SessionStream stream;
    CKXTime start = CKXTime::FromPacked(0);
    CKXTime end = CKXTime::FromPacked(0);
    uint8_t fileType = KXRecordDescriptor::kRecording;
    int mainType = 0;
    int subType = -1;
};

// "/mode=file&", then a name as for ParseFileAddress, or "type=rec" or "type=pic" with "&starttime=", "&endtime=",
// the stream, "maintype=" and, for main type 2, "subtype=".
std::optional<SessionFile> ParseSessionFile(std::string_view path);

inline bool AsksForInner(std::string_view path)
{
    return path.find("inner=1") != path.npos;
}
