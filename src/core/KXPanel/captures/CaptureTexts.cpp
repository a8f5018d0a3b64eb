/*
 * Reads the fixed-offset records of a device's captures and turns them into the captions of tiles
 * and the details given to a page. The CaptionOf overloads make the texts for one kind of capture
 * each, two of them with the page's labels; PicturesOf and DetailsOf accept any target capture and
 * add what its kind provides. Record texts are decoded from UTF-8, while the view's own strings
 * come in the ANSI code page.
 */
#include "KXPanel/captures/CaptureTexts.h"

#include "kxbase/KXString.h"
#include "os/CodePage.h"

#include <algorithm>

namespace {

// Indexes into CaptureLabels, which a page fills; they must stay below kLabelCount, or Get gives
// an empty text.
enum LabelSlot { kPlateDetailLabel = 3, kPlateTimeLabel = 5, kFaceSetLabel = 12, kFaceClearLabel = 13 };

// What the values mean is the device's business. Each has a bit that says whether it was sent.
constexpr int kAbsent = -1;

// In an object's header: yes-or-no values, each at the same bit of both bytes.
constexpr size_t kHeaderPresentBits = 16;
constexpr size_t kHeaderValueBits = 20;
enum FaceFlag : uint8_t { kFlagB = 0x40, kFlagC = 0x02, kFlagD = 0x04 };

// In a face record, whose first byte holds the present bits.
constexpr uint8_t kValueAPresent = 0x04;
constexpr uint8_t kListPresent = 0x80;
constexpr size_t kValueA = 0x45;
constexpr size_t kListCount = 0x4A;

// In a human attribute record, whose first byte holds the present bits.
constexpr size_t kHumanValues = 4;
constexpr int kHumanValueCount = 3;

// A text ends at its terminator or where the next field begins.
struct Field {
    size_t offset;
    size_t width;
};
constexpr Field kPlateText{16, 32};
constexpr Field kPlateDetail{48, 19};
constexpr size_t kPlateTopCount = 67;
constexpr Field kPlateTopText{68, 32};
constexpr int kMaxPlateTopTexts = 8;

constexpr Field kComparisonLower{60, 128};
constexpr size_t kComparisonSimilarity = 188; // in tenths of a percent
constexpr Field kComparisonUpper{256, 256};

// Longer paths do not go to the page.
constexpr size_t kMaxPathText = 255;

std::wstring TextAt(ByteSpan record, Field field)
{
    return os::Utf8ToWide(ByteReader(record).Seek(field.offset).Text(field.width));
}

std::wstring Labelled(const CaptureLabels& labels, LabelSlot slot, const std::wstring& text)
{
    std::wstring line = labels.Get(slot);
    if (!line.empty())
        line += L": ";
    return line += text;
}

// Gives three states: -1 when the present bit is clear, whatever the value bit holds, and
// otherwise 0 or 1.
int FlagOf(const IMRVSmartFace& face, FaceFlag flag)
{
    if (!(face.header[kHeaderPresentBits] & flag))
        return kAbsent;
    return face.header[kHeaderValueBits] & flag ? 1 : 0;
}

std::string ListOf(const IMRVSmartFace& face)
{
    std::string list;
    ByteReader in(face.faceRecord);
    const size_t count = in.U8() & kListPresent ? in.Seek(kListCount).U16() : 0;
    // The count comes from the record, so the loop also stops when fewer than four bytes remain.
    for (size_t index = 0; index < count && in.Remaining() >= sizeof(int32_t); ++index)
        list += KX_Format(index == 0 ? "%d" : ",%d", int(in.I32()));
    return list;
}

std::string AttributesOf(const IMRVSmartFace& face)
{
    const int valueA = face.faceRecord[0] & kValueAPresent ? face.faceRecord[kValueA] : kAbsent;
    const int pictureLength = face.picture ? int(face.picture->Payload().size()) : 0;
    // For example "1|-1|0|5120||-1": value A and flag D absent, a picture of 5120 bytes and an
    // empty list. The empty list keeps its place, so the fields can be split by position.
    return KX_Format("%d|%d|%d|%d|%s|%d", FlagOf(face, kFlagC), valueA, FlagOf(face, kFlagB), pictureLength,
                     ListOf(face).c_str(), FlagOf(face, kFlagD));
}

// Four pairs: whether the value was sent, and the value.
std::string AttributesOf(const IHumanShapeInfo& human)
{
    const auto pair = [](bool present, int value) { return KX_Format("%d|%d", int(present), present ? value : 0); };
    std::string text = pair(human.header[kHeaderPresentBits] & 1, human.header[kHeaderValueBits]);
    // Bit 0 answers for the byte at 4, bit 1 for 5 and bit 2 for 6; a value of 7 gives "1|7", an
    // absent one "0|0".
    for (int index = 0; index < kHumanValueCount; ++index)
        text.append("|").append(pair(human.attributes[0] >> index & 1, human.attributes[kHumanValues + index]));
    return text;
}

// An overlong path becomes empty instead of being cut, as a cut path would name something else.
std::string PathText(const std::string& path)
{
    return path.size() <= kMaxPathText ? path : std::string();
}

} // namespace

std::string CaptureClock(const ISmartInfo& capture)
{
    const CKXTime& time = capture.captureTime;
    return KX_Format("%02d:%02d:%02d", time.GetHour(), time.GetMinute(), time.GetSecond());
}

FaceCaption CaptionOf(const IMRVSmartFace& face, const CaptureLabels& labels)
{
    const KXViewInfo& view = face.viewInfo;
    FaceCaption caption{.device = os::AnsiToWide(KX_Format("%s  %s", view.deviceNumber.data(), view.deviceInfo.data())),
                        .time = os::AnsiToWide(CaptureClock(face))};
    // An absent flag leaves the label empty; 0 and 1 take their texts from different slots.
    if (const int flag = FlagOf(face, kFlagD); flag != kAbsent)
        caption.label = labels.Get(flag ? kFaceSetLabel : kFaceClearLabel);
    return caption;
}

PlateCaption CaptionOf(const ILicencePlateInfo& plate, const CaptureLabels& labels)
{
    PlateCaption caption{.plate = TextAt(plate.header, kPlateText),
                         .upperRight = Labelled(labels, kPlateDetailLabel, TextAt(plate.header, kPlateDetail)),
                         .time = Labelled(labels, kPlateTimeLabel, os::AnsiToWide(CaptureClock(plate)))};
    // The count byte is read as signed: 12 is limited to 8, and 200 becomes -56, so that no text
    // is read.
    const int count = std::min<int>(int8_t(plate.header[kPlateTopCount]), kMaxPlateTopTexts);
    Field field = kPlateTopText;
    // The texts lie end to end, 32 bytes each, at 68, 100 and so on; an empty one still gets its
    // comma.
    for (int index = 0; index < count; ++index, field.offset += field.width) {
        if (index > 0)
            caption.top += L',';
        caption.top += TextAt(plate.header, field);
    }
    return caption;
}

ComparisonCaption CaptionOf(const IFaceCompareInfo& comparison)
{
    // A stored 873 becomes "87.3%".
    const unsigned tenths = ByteReader(comparison.record).Seek(kComparisonSimilarity).U32();
    const KXViewInfo& view = comparison.viewInfo;
    const char* gap = view.deviceNumber[0] ? "  " : "";
    ComparisonCaption caption{
        .similarity = os::AnsiToWide(KX_Format("%u.%u%%", tenths / 10, tenths % 10)),
        .upper = TextAt(comparison.record, kComparisonUpper),
        .lower = TextAt(comparison.record, kComparisonLower),
        .device = os::AnsiToWide(KX_Format("%s%s%s", view.deviceNumber.data(), gap, view.deviceInfo.data()))};
    // Without snapshot data the time stays empty; the hour has no leading zero here, as in
    // 9:05:07.
    if (comparison.snapshot && comparison.snapshot->GetData()) {
        const CKXTime time = comparison.snapshot->GetTime();
        caption.time = os::AnsiToWide(KX_Format("%d:%02d:%02d", time.GetHour(), time.GetMinute(), time.GetSecond()));
    }
    return caption;
}

CapturePictures PicturesOf(const ISmartTargetInfo& capture)
{
    CapturePictures pictures{.picture = capture.picture, .framePicture = capture.framePicture, .rect = capture.rect};
    // The cast is unchecked, so a capture marked as a face must really be an IMRVSmartFace.
    if (capture.kind == SmartKind::Face)
        pictures.secondPicture = static_cast<const IMRVSmartFace&>(capture).secondPicture;
    if (capture.framePicture)
        pictures.frameSize = {capture.framePicture->GetWidth(), capture.framePicture->GetHeight()};
    return pictures;
}

CaptureDetails DetailsOf(const ISmartTargetInfo& capture)
{
    CaptureDetails details{.text1 = capture.text1, .text2 = capture.text2, .time = CaptureClock(capture)};
    // Here the type itself decides, not the kind: human captures add attributes but no paths,
    // vehicles paths but no attributes, and other kinds keep only the texts and the time.
    if (const auto* face = dynamic_cast<const IMRVSmartFace*>(&capture)) {
        details.attributes = AttributesOf(*face);
        details.picturePath = PathText(face->picturePath);
        details.secondPicturePath = PathText(face->secondPicturePath);
        details.framePicturePath = PathText(face->framePicturePath);
    } else if (const auto* human = dynamic_cast<const IHumanShapeInfo*>(&capture)) {
        details.attributes = AttributesOf(*human);
    } else if (const auto* vehicle = dynamic_cast<const IVehicleShapeInfo*>(&capture)) {
        details.picturePath = PathText(vehicle->picturePath);
        details.framePicturePath = PathText(vehicle->framePicturePath);
    }
    return details;
}
