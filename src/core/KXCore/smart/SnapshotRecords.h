// What the side panels keep of a smart result. A record holds its own references and copies, so it outlives the
// frame that it was made from. Any picture may be null; what the device did not send is zero.
#pragma once

#include "KXMedia/KXFrame.h"
#include "KXMedia/KXSmartFrame.h"
#include "KXMedia/KXViewInfo.h"

#include <string>

// What a snapshot tile shows.
class ISmartInfo : public CKXObject {
public:
    const SmartKind kind;
    CKXTime captureTime;

protected:
    // The time is that of the packet, in whole seconds; without a packet it is the local time now.
    ISmartInfo(SmartKind recordKind, const CPacket* timeSource);
};

// What faces, human shapes and vehicle shapes have in common.
class ISmartTargetInfo : public ISmartInfo {
public:
    // The texts go to the page in fields of 128 bytes, with a terminator.
    static constexpr size_t kMaxTextLength = 127;

    // From UTF-8 to the code page of file names.
    void SetText1(std::string_view utf8);
    void SetText2(std::string_view utf8);

    KXPtr<CPacket> picture;
    KXPtr<CPacket> framePicture;
    std::array<uint8_t, kSmartObjectHeaderSize> header{};
    KXRect rect; // in 1/kSmartScale of the frame picture
    std::string text1;
    std::string text2;

protected:
    // Takes all of the above from the object; the texts are the second and third of its attributes.
    ISmartTargetInfo(SmartKind recordKind, const IKXSmartObject& object, CPacket* wholePicture,
                     const CPacket* timeSource);
};

// Its time is that of the first there is of frame picture, face picture and second picture.
class IMRVSmartFace final : public ISmartTargetInfo {
public:
    IMRVSmartFace(const IKXSmartFace& face, CPacket* wholePicture, const KXViewInfo& view);

    KXPtr<CPacket> secondPicture;
    // The second picture if there is one, else the face's.
    CKXFrame shown;
    std::array<uint8_t, kSmartFaceRecordSize> faceRecord{};
    KXViewInfo viewInfo;
    // Where the pictures were saved; for whoever saves them to fill in.
    std::string picturePath;
    std::string secondPicturePath;
    std::string framePicturePath;
};

class ILicencePlateInfo final : public ISmartInfo {
public:
    explicit ILicencePlateInfo(const IKXSmartLicensePlate& plate);

    KXPtr<CPacket> picture;
    std::array<uint8_t, kSmartPlateHeaderSize> header{};
};

// The time of this and the next is that of the object's picture.
class IHumanShapeInfo final : public ISmartTargetInfo {
public:
    IHumanShapeInfo(const IKXSmartHumanShape& human, CPacket* wholePicture);

    std::array<uint8_t, kSmartShapeRecordSize> attributes{};
};

class IVehicleShapeInfo final : public ISmartTargetInfo {
public:
    IVehicleShapeInfo(const IKXSmartVehicleShape& vehicle, CPacket* wholePicture);

    std::array<uint8_t, kSmartShapeRecordSize> attributes{};
    // Where the pictures were saved; for whoever saves them to fill in.
    std::string picturePath;
    std::string framePicturePath;
};

// A picture that waits to be saved.
struct IPictureInfo {
    KXPtr<CPacket> picture;
    std::string path;
};

struct IFaceCompareInfo {
    IFaceCompareInfo(const IKXSmartFrame::FaceComparison& comparison, const KXViewInfo& view);

    KXPtr<CPacket> snapshot;
    KXPtr<CPacket> library;
    std::array<uint8_t, kSmartCompareRecordSize> record{};
    KXViewInfo viewInfo;
};
