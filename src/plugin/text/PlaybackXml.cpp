#include "plugin/text/PlaybackXml.h"

#include "kxbase/KXBase64.h"
#include "kxbase/KXString.h"
#include "plugin/text/PageTexts.h"

namespace {

struct Occurrence {
    const char* name;
    int code;
};

// What the elements of videos and pictures have in common.
struct Entry {
    int fileType;
    Occurrence occurrence;
    int channel; // from 0
    uint32_t start, end, bytes;
    int idf, ids, idb, idp, idd;
    std::string codecElement, indexElement;
};

// "unkonwn" is how pages spell it for videos.
Occurrence OccurrenceOf(const KXFILEAVINFO& video)
{
    constexpr uint8_t kSubStream = 1;
    constexpr const char* kNameOfFlag[] = {"timing", "event", "unkonwn", "unkonwn", "manual"};

    if (video.stream == kSubStream)
        return {"unkonwn", KXRecordFileDesc::kSubStreamCode};
    const int firstFlag = std::countr_zero(video.type);
    const int code = firstFlag < int(std::size(kNameOfFlag)) ? firstFlag : 0;
    return {kNameOfFlag[code], code};
}

Occurrence OccurrenceOf(const KXPIC& picture)
{
    constexpr Occurrence kKnown[] = {{"timing", 0}, {"event", 1}, {"manual", 4}, {"face", 6}};
    for (const Occurrence& known : kKnown) {
        if (known.code == picture.type)
            return known;
    }
    return {"unknown", picture.type};
}

const char* CodecName(uint8_t codec, PlusCodecs plus)
{
    // The low digit alone names a plain codec, the high digit a "plus" one.
    enum { kH264 = 1, kH265 = 2 };
    if (codec == kH264)
        return "H.264";
    if (codec == kH265)
        return "H.265";
    if (codec >> 4 == kH264 && plus.h264)
        return "H.264+";
    return codec >> 4 == kH265 && plus.h265 ? "H.265+" : "none";
}

struct TimeFields {
    int year, month, day, hour, minute, second;
};

TimeFields KXUnpackTime(uint32_t packed)
{
    const CKXTime time = CKXTime::FromPacked(packed);
    return {time.GetYear(), time.GetMonth(), time.GetDay(), time.GetHour(), time.GetMinute(), time.GetSecond()};
}

std::string ElementTime(uint32_t packed)
{
    const auto [year, month, day, hour, minute, second] = KXUnpackTime(packed);
    return KX_Format("%04d-%02d-%02dt%02d:%02d:%02dz", year, month, day, hour, minute, second);
}

std::string DescriptorTime(uint32_t packed)
{
    const auto [year, month, day, hour, minute, second] = KXUnpackTime(packed);
    return KX_Format("%04d-%02d-%02d-%02d-%02d-%02d", year, month, day, hour, minute, second);
}

void Write(const Entry& entry, std::string& xml)
{
    const int sizeKiB = int(entry.bytes >> 10);
    const std::string descriptor =
        KX_Format("%02d_%s_%s_%02d_%02d_%04d_%02d_%02d_%02d_%04d\n", entry.channel, DescriptorTime(entry.start).c_str(),
                  DescriptorTime(entry.end).c_str(), entry.idd, entry.idp, entry.idb << 16 | entry.idf, entry.idb,
                  entry.fileType, entry.occurrence.code, sizeKiB);

    xml += "<data>\n";
    xml += KX_Format("<filetype>%s</filetype>\n", entry.fileType == KXRecordFileDesc::kVideo ? "video" : "picture");
    xml += KX_Format("<occurtype>%s</occurtype>\n", entry.occurrence.name);
    xml += KX_Format("<channel>%d</channel>\n", entry.channel + 1);
    xml += KX_Format("<starttime>%s</starttime>\n", ElementTime(entry.start).c_str());
    xml += KX_Format("<endtime>%s</endtime>\n", ElementTime(entry.end).c_str());
    xml += KX_Format("<filename>%s</filename>\n", descriptor.c_str());
    xml += entry.codecElement;
    xml += KX_Format("<filesize>%d</filesize>\n", sizeKiB);
    xml += "<address>\n";
    xml += entry.indexElement;
    xml += KX_Format("<idf>%d</idf>\n<ids>%d</ids>\n<idc>%d</idc>\n", entry.idf, entry.ids, entry.channel + 1);
    xml += KX_Format("<idb>%d</idb>\n<idp>%d</idp>\n<idd>%d</idd>\n", entry.idb, entry.idp, entry.idd);
    xml += "</address>\n";
    xml += "</data>\n";
}

// In the page's order, which is the device's: the page may have sorted them its own way.
template <class Record>
void ReadRecords(ByteSpan bytes, CKXResultList<Record>& records)
{
    records.SetSortMode(CKXResultList<Record>::kAppend);
    ByteReader in(bytes);
    while (const auto record = KX_ReadSearchRecord<Record>(in))
        records.Insert(*record);
}

} // namespace

void KXWriteVideoFileXml(const IKXFileAVList& records, std::string& xml, PlusCodecs plus)
{
    for (const KXFILEAVINFO& video : records) {
        Write({.fileType = KXRecordFileDesc::kVideo,
               .occurrence = OccurrenceOf(video),
               .channel = video.idc,
               .start = video.start,
               .end = video.stop,
               .bytes = video.length,
               .idf = video.idf,
               .ids = video.stream,
               .idb = video.idb,
               .idp = video.idp,
               .idd = video.idd,
               .codecElement = KX_Format("<codetype>%s</codetype>\n", CodecName(video.codecV, plus))},
              xml);
    }
}

void KXWritePictureFileXml(const IKXFilePICList& records, std::string& xml)
{
    for (const KXPIC& picture : records) {
        const int index = picture.firstNumber << 16 | picture.secondNumber;
        Write({.fileType = KXRecordFileDesc::kPicture,
               .occurrence = OccurrenceOf(picture),
               .channel = picture.idc,
               .start = picture.time,
               .end = picture.time,
               .bytes = picture.length,
               .idf = picture.idf,
               .ids = picture.ids + 1,
               .idb = picture.idb,
               .idp = picture.idp,
               .idd = picture.idd,
               .indexElement = KX_Format("<idx>%010d\n</idx>\n", index)},
              xml);
    }
}

std::string TransformToPlaybackXml(std::string_view base64, bool pictures, PlusCodecs plus)
{
    std::vector<uint8_t> bytes;
    KX_Base64Decode(bytes, base64);
    std::string xml;
    if (pictures) {
        IKXFilePICList records;
        ReadRecords(bytes, records);
        KXWritePictureFileXml(records, xml);
    } else {
        IKXFileAVList records;
        ReadRecords(bytes, records);
        KXWriteVideoFileXml(records, xml, plus);
    }
    return xml;
}
