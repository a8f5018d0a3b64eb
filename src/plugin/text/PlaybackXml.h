// A device's search results as the page reads them: "data" elements without a root. Pages depend on every byte of it.
#pragma once

#include "KXMedia/KXSearchResults.h"

#include <string>

// Whether the page knows the names "H.264+" and "H.265+".
struct PlusCodecs {
    bool h264 = false;
    bool h265 = false;
};

// Each appends one element for every record.
void KXWriteVideoFileXml(const IKXFileAVList& records, std::string& xml, PlusCodecs plus);
void KXWritePictureFileXml(const IKXFilePICList& records, std::string& xml);

// From the Base64 text of the records. A last record that is cut short is left out.
std::string TransformToPlaybackXml(std::string_view base64, bool pictures, PlusCodecs plus);
