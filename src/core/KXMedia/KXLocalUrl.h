// Local file URLs, and the names of recordings, downloads and snapshots:
//     filew://local/type=rec&size=256&format=kvr&pathname=D:\Video&filename=own.kvr
// Options stand before the path keys. The functions give kBadArgument when a key that they need is missing.
#pragma once

#include "kxbase/KXTime.h"

#include <string>
#include <string_view>

class CKXFileDesc;

// The value of "format=", which an "&" must follow; empty without one.
std::string KX_LocalUrlFormat(std::string_view localUrl);
// The file that a URL for reading names: what follows "&filename=", up to the "&from=" of a range.
std::string_view KX_LocalUrlReadPath(std::string_view localUrl);

// With its closing separator: "pathname", and below it one for the device unless the URL has a "filename".
int KX_BuildLocalFolder(std::string_view deviceUrl, std::string_view localUrl, std::string& folder);

struct KXRecordTarget {
    std::string path;
    uint32_t splitMegabytes = 0;
    uint32_t splitSeconds = 0;
};

// For a live stream: DEVICE\DEVICE_CHANNEL_STREAM_TIME.FORMAT, with "_2", "_3", ... when that file exists.
// The time may be null.
int KX_BuildRecordFileName(std::string_view sourceUrl, std::string_view localUrl, const CKXTime* time,
                           KXRecordTarget& target);

// For a device's record file: DEVICE\DEVICE_CHANNEL_STARTEND.FORMAT, with the descriptor's times when both are null.
int KX_BuildLocalFileName(const CKXFileDesc& file, std::string_view localUrl, const CKXTime* start, const CKXTime* end,
                          std::string& path);
