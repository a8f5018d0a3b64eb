// The things that a camera's analytics found in one picture.
#pragma once

#include "KXMedia/KXGeometry.h"
#include "KXMedia/KXPicture.h"

#include <string_view>

class IKXSmartFrame;

// Also the value of a smart result, and the kind of a snapshot record.
enum class SmartKind : int { Face = 0, LicensePlate = 1, HumanShape = 2, VehicleShape = 3 };

inline constexpr size_t kSmartObjectHeaderSize = 24;
inline constexpr size_t kSmartPlateHeaderSize = 328;
inline constexpr size_t kSmartTextRecordSize = 128;
inline constexpr size_t kSmartFaceRecordSize = 2128;
inline constexpr size_t kSmartShapeRecordSize = 32;
inline constexpr size_t kSmartCompareRecordSize = 512;

// The right and the bottom edge of a picture, in the units of an object's header.
inline constexpr int kSmartScale = 8192;

// UTF-8 text 0, 1 or 2 of an attribute or frame record. It ends with its field; empty without a record.
std::string_view KX_SmartText(ByteSpan record, int index);

// The rectangle of an object's header, in 1/kSmartScale of the frame picture.
KXRect KX_SmartHeaderRect(ByteSpan header);

// It lives as long as its frame, and its records lie in the frame's packet. An absent record is empty.
class IKXSmartObject : public CKXObject {
public:
    IKXSmartObject(const IKXSmartFrame& frame, ByteSpan objectHeader) : header(objectHeader), m_frame(frame) {}

    virtual int GetKind() const { return 0; }
    int GetId() const { return GetObjectId(); }
    int GetObjectId() const;
    // In even pixels of the frame picture; all zero without one.
    int GetRect(KXRect& rect) const;

    void SetPicture(CPacket* packet) { picture = KXRetain(packet); }
    void SetCropPicture(CKXPacketPIC* cut) { cropPicture = KXRetain(cut); }
    // Cuts cropPicture out of the frame's decoded picture, if it has one, and takes its area from `areaLeft`. kFailed
    // when the cut is empty, kFull when it is larger than what is left.
    int Crop(int64_t& areaLeft);

    const ByteSpan header;
    // Three texts: see KX_SmartText.
    ByteSpan attributes;
    // A JPEG: the device's if hasOwnPicture, else one made from the cut.
    KXPtr<CPacket> picture;
    bool hasOwnPicture = false;
    KXPtr<CKXPacketPIC> cropPicture;

private:
    const IKXSmartFrame& m_frame;
};

class IKXSmartFace final : public IKXSmartObject {
public:
    static constexpr int kKind = 16;

    using IKXSmartObject::IKXSmartObject;
    int GetKind() const override { return kKind; }

    ByteSpan faceRecord;
    uint16_t faceRecordValue = 0;
    KXPtr<CPacket> secondPicture;
    KXPtr<CKXPacketPIC> decodedSecondPicture;
};

// Its header goes on with the plate record.
class IKXSmartLicensePlate final : public IKXSmartObject {
public:
    using IKXSmartObject::IKXSmartObject;
};

class IKXSmartHumanShape final : public IKXSmartObject {
public:
    using IKXSmartObject::IKXSmartObject;

    ByteSpan humanAttributes;
};

class IKXSmartVehicleShape final : public IKXSmartObject {
public:
    using IKXSmartObject::IKXSmartObject;

    ByteSpan vehicleAttributes;
};
