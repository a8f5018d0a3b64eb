#include "simdevice/protocol/Archive.h"

#include "simdevice/protocol/Packets.h"

#include <algorithm>
#include <sstream>

namespace sim {
namespace {

constexpr uint8_t kAllTypes = 255;
constexpr uint8_t kPictureType = 6; // with byte 25 set
constexpr size_t kEntrySize = 24;
constexpr int kHighestKindBits = 3; // stands for kind 4

// A video's end is not a part of it, so a search that goes on from there does not find it again.
bool Overlaps(const Recording& recording, DateTime from, DateTime to)
{
    return recording.start <= to && (recording.clip ? recording.End() > from : recording.start >= from);
}

bool IsWanted(const Recording& recording, const Request& search)
{
    const uint8_t type = search[16];
    if (search[8] != kAllChannels && search[8] != recording.channel + 1)
        return false;
    if (type == kPictureType && search[25] == 1)
        return !recording.clip;
    return recording.clip && (type == 0 || type == kAllTypes || type == recording.kind);
}

DateTime Shown(const Options& options, DateTime time)
{
    return options.zone ? options.zone->ToLocal(time) : time;
}

DateTime Meant(const Options& options, DateTime time)
{
    return options.zone ? options.zone->ToUtc(time) : time;
}

Bytes Entry(const Options& options, size_t index)
{
    const Recording& recording = options.recordings[index];
    Bytes entry(kEntrySize);
    entry[0] = static_cast<uint8_t>(std::min(recording.kind, kHighestKindBits) << 6);
    Put32(entry, 4, Shown(options, recording.start).Packed());
    Put32(entry, 8, Shown(options, recording.End()).Packed());
    Put32(entry, 12, recording.Kilobytes());
    Put32(entry, 16, index + 1);
    entry[20] = Recording::kDisk;
    return entry;
}

std::ostream& operator<<(std::ostream& out, const DateTime& time)
{
    return out << time.year << '-' << time.month << '-' << time.day << '-' << time.hour << '-' << time.minute << '-'
               << time.second;
}

} // namespace

Bytes SearchAnswer(const Options& options, const Request& search)
{
    const DateTime from = Meant(options, ReadDateTime(search.bytes, 9));
    const DateTime to = Meant(options, ReadDateTime(search.Body(), 0));
    std::vector<std::pair<DateTime, size_t>> found;
    for (size_t index = 0; index < options.recordings.size(); ++index) {
        const Recording& recording = options.recordings[index];
        if (IsWanted(recording, search) && Overlaps(recording, from, to))
            found.emplace_back(recording.start, index);
    }
    std::sort(found.begin(), found.end());
    if (options.newestFirst)
        std::reverse(found.begin(), found.end());
    found.resize(std::min(found.size(), options.recordsPerPage));

    const size_t perPacket = options.recordsPerPacket ? options.recordsPerPacket : std::max<size_t>(found.size(), 1);
    Bytes answer;
    for (size_t first = 0; first == 0 || first < found.size(); first += perPacket) {
        Bytes body;
        for (size_t at = first; at < std::min(found.size(), first + perPacket); ++at)
            Append(body, Entry(options, found[at].second));
        Append(answer, Packet(kSearchReply, {{8, search[8]}}, body));
    }
    return answer;
}

Recording AsShown(const Options& options, const Recording& recording)
{
    Recording shown = recording;
    shown.start = Shown(options, recording.start);
    return shown;
}

const Recording* FindRecording(const Options& options, int channel, uint8_t disk, uint32_t cluster)
{
    if (disk != Recording::kDisk || cluster < 1 || cluster > options.recordings.size())
        return nullptr;
    const Recording& recording = options.recordings[cluster - 1];
    return recording.channel == channel ? &recording : nullptr;
}

const Recording* FindRecording(const Options& options, int channel, DateTime from, DateTime to, bool picture)
{
    from = Meant(options, from);
    to = Meant(options, to);
    const Recording* first = nullptr;
    for (const Recording& recording : options.recordings) {
        if (recording.channel == channel && picture == !recording.clip && Overlaps(recording, from, to) &&
            (!first || recording.start < first->start))
            first = &recording;
    }
    return first;
}

std::string Describe(const Options& options, size_t index)
{
    const Recording& recording = options.recordings.at(index);
    std::ostringstream text;
    text << recording.channel << '_' << Shown(options, recording.start) << '_' << Shown(options, recording.End()) << '_'
         << int{Recording::kDisk} << "_0_" << index + 1 << "_0_" << !recording.clip << '_' << recording.kind << '_'
         << recording.Kilobytes();
    return text.str();
}

} // namespace sim
