// Makes up analytics for a camera of simdevice: an object that crosses a line and enters an area, and captures of it.
#include "KXMedia/KXSmartObject.h"
#include "os/File.h"
#include "support/SmartPackets.h"

#include <cstdio>

using namespace test::smart;

namespace {

constexpr char kUsage[] = R"(smartdemo JPEG WIDTHxHEIGHT OVERLAY SMART

Writes the files for simdevice's --overlay and --smart. The JPEG is a picture of the camera, which has that size.
)";

// One walk across the picture.
constexpr int kFrames = 200;
constexpr int kCaptures = 8;

// Like the line and the zone, measured in kSmartScale units per picture side, so the walk is the
// same for every picture size.
constexpr KXSize kObject{1000, 2000};
constexpr int kLineX = 2800;
constexpr Box kZone{4800, 1200, 7700, 7200};

enum RuleSection { kLines = 2, kPolygons = 4 };
enum RuleKind { kLineRule = 1, kPolygonRule = 3 };

// Moves right and down in a straight line: top is 1800 at frame 0 and 3300 at frame 100. The
// division comes last because frame / kFrames alone would be 0 throughout.
Box ObjectAt(int frame)
{
    const int left = 200 + (kSmartScale - kObject.width - 600) * frame / kFrames;
    const int top = 1800 + 3000 * frame / kFrames;
    return {left, top, left + kObject.width, top + kObject.height};
}

Box InPixels(Box box, KXSize picture)
{
    return {box.left * picture.width / kSmartScale, box.top * picture.height / kSmartScale,
            box.right * picture.width / kSmartScale, box.bottom * picture.height / kSmartScale};
}

std::string Overlay(int frame, KXSize picture)
{
    const Box object = ObjectAt(frame);
    std::vector<std::string> alarms;
    // On only while the object straddles the line, so with left from 1801 to 2799.
    if (object.left < kLineX && object.right > kLineX)
        alarms.push_back(Link(1, kLineRule, 1));
    // The object only moves right, so this alarm stays on to the last frame once it begins.
    if (object.right > kZone.left)
        alarms.push_back(Link(1, kPolygonRule, 1));

    const std::vector<int> zone{kZone.left,  kZone.top + 800, kZone.right - 600, kZone.top,
                                kZone.right, kZone.bottom,    kZone.left,        kZone.bottom};
    // The target goes in pixels, the rules in kSmartScale units.
    return Payload({Targets({Target(1, 0, InPixels(object, picture))}, alarms),
                    Section(kLines, {Rule(1, {kLineX, 800, kLineX, 7400}, 16)}),
                    Section(kPolygons, {Polygon(1, zone, 48)})});
}

// It has no picture of its own, so the client cuts one out of the camera's.
std::string Capture(int number, const std::string& jpeg, KXSize picture)
{
    CKXTime time = CKXTime::NowLocal();
    // Spaces the captures about a second apart, although they are all made in one go.
    time.AddMilliseconds(number * 1000);
    const std::string names = Item(kTexts, Texts("Demo", "Gate", "North"));
    // Eight captures over 200 frames are 25 frames apart: capture 3 shows object 4 where it stands
    // at frame 75.
    return Payload(
        {Section(kFrame, {Item(kPicture, JpegFrame(jpeg, picture.width, picture.height, time.GetPacked())), names}),
         Section(kHumans, {Object(number + 1, ObjectAt(number * kFrames / kCaptures), {names})})});
}

void Append(std::string& file, const std::string& payload)
{
    // The length counts the payload alone, without its own four bytes.
    file += Number(uint32_t(payload.size()), 4) + payload;
}

} // namespace

int main(int argc, char** argv)
{
    KXSize picture;
    if (argc != 5 || std::sscanf(argv[2], "%4dx%4d", &picture.width, &picture.height) != 2 || picture.IsEmpty())
        return std::fputs(kUsage, stderr), 2;
    const std::optional<std::string> jpeg = os::ReadWholeFile(argv[1]);
    if (!jpeg)
        return std::perror(argv[1]), 1;

    std::string overlay;
    for (int frame = 0; frame < kFrames; ++frame)
        Append(overlay, Overlay(frame, picture));
    std::string captures;
    for (int number = 0; number < kCaptures; ++number)
        Append(captures, Capture(number, *jpeg, picture));

    // Both files are complete in memory before the first is written, so an unreadable JPEG leaves
    // no output behind.
    if (!os::WriteWholeFile(argv[3], overlay) || !os::WriteWholeFile(argv[4], captures))
        return std::perror("smartdemo"), 1;
    return 0;
}
