// What the side panels write under a capture, and what they tell the control about one.
#pragma once

#include "KXCore/smart/SnapshotRecords.h"
#include "KXPanel/Labels.h"

// "14:07:09"
std::string CaptureClock(const ISmartInfo& capture);

struct FaceCaption {
    std::wstring device;
    std::wstring time;
    std::wstring label;
};
FaceCaption CaptionOf(const IMRVSmartFace& face, const CaptureLabels& labels);

struct PlateCaption {
    std::wstring top;
    std::wstring plate;
    std::wstring upperRight;
    std::wstring time;
};
PlateCaption CaptionOf(const ILicencePlateInfo& plate, const CaptureLabels& labels);

struct ComparisonCaption {
    std::wstring similarity;
    std::wstring upper;
    std::wstring lower;
    std::wstring device;
    std::wstring time;
};
ComparisonCaption CaptionOf(const IFaceCompareInfo& comparison);

// The wParam of kMsgHostFace, kMsgHostHumanShape and kMsgHostVehicleShape. Any picture may be null.
struct CapturePictures {
    KXPtr<CPacket> picture;
    KXPtr<CPacket> framePicture;
    KXPtr<CPacket> secondPicture;
    KXRect rect; // in 1/kSmartScale of the frame picture
    KXSize frameSize;
};
CapturePictures PicturesOf(const ISmartTargetInfo& capture);

// Their lParam. The texts are in the ANSI code page.
struct CaptureDetails {
    // The device's attribute values, as the page gets them: "1|34|0|5120|7,9|-1". Vehicles have none.
    std::string attributes;
    std::string text1;
    std::string text2;
    std::string time;
    // Where the pictures were saved; a human shape does not say.
    std::string picturePath;
    std::string secondPicturePath;
    std::string framePicturePath;
};
CaptureDetails DetailsOf(const ISmartTargetInfo& capture);
