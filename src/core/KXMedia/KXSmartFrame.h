#pragma once

#include "KXMedia/KXSmartObject.h"

#include <memory>
#include <vector>

struct SmartContainer;

// The cuts of one packet cover together at most this many frame pictures. Objects of one kind barely overlap, so a
// packet that claims more costs what no camera sends.
inline constexpr int kSmartCutPictures = 2;

// The objects and pictures of one smart packet. One thread at a time uses it.
class IKXSmartFrame : public CKXObject, public IKXRef {
public:
    // The entries that a format error kept from being read are null.
    using Objects = std::vector<std::unique_ptr<IKXSmartObject>>;

    // A captured face beside its match from the device's library. Any part may be absent.
    struct FaceComparison {
        KXPtr<CPacket> snapshot;
        KXPtr<CPacket> library;
        ByteSpan record; // may be shorter than kSmartCompareRecordSize
    };

    // Null for anything but a smart packet.
    static KXPtr<IKXSmartFrame> Create(CPacket* packet);

    // kBadArgument for anything but a smart packet. A format error ends the reading of one kind only.
    int Setup(CPacket* packet);
    void Clear();

    // Takes the decoded frame picture, and cuts out the objects of one kind: the first that has any, of faces, human
    // shapes, vehicle shapes and plates. The cuts past kSmartCutPictures are refused, with a log line.
    void SetPicture(CKXPacketPIC* picture);

    const Objects& GetObjects(SmartKind kind) const { return m_objects[size_t(kind)]; }
    int GetCount(SmartKind kind) const { return int(GetObjects(kind).size()); }
    IKXSmartFace* GetFace(int index) const;
    IKXSmartLicensePlate* GetLicensePlate(int index) const;
    IKXSmartHumanShape* GetHumanShape(int index) const;
    IKXSmartVehicleShape* GetVehicleShape(int index) const;
    // Whether any object came with a picture.
    bool HasOwnPictures() const;

    // The whole camera picture, as a JPEG frame.
    CPacket* FramePicture() const { return m_framePicture.Get(); }
    CKXPacketPIC* DecodedPicture() const { return m_decodedPicture.Get(); }
    // Two texts: see KX_SmartText.
    ByteSpan FrameRecord() const { return m_frameRecord; }
    const FaceComparison& Comparison() const { return m_comparison; }

private:
    void SetupPicture(const SmartContainer& container);
    void SetupFaceCompare(const SmartContainer& container);
    IKXSmartObject* GetAt(SmartKind kind, int index) const;
    void CutOut(const Objects& objects);

    KXPtr<CPacket> m_packet;
    KXPtr<CPacket> m_framePicture;
    KXPtr<CKXPacketPIC> m_decodedPicture;
    ByteSpan m_frameRecord;
    FaceComparison m_comparison;
    std::array<Objects, 4> m_objects;
};
