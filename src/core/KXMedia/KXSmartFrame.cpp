#include "KXMedia/KXSmartFrame.h"

#include "KXMedia/KXSmartPacket.h"
#include "kxbase/KXLog.h"

#include <algorithm>
#include <initializer_list>

namespace {

enum SectionType : uint16_t {
    kSectionFaces = 17,
    kSectionPicture = 19,
    kSectionFaceCompare = 23,
    kSectionLicensePlates = 24,
    kSectionHumanShapes = 25,
    kSectionVehicleShapes = 29,
};

enum ItemType : uint16_t {
    kItemFaceRecord = 18,
    kItemPicture = 19,
    kItemTexts = 20,
    kItemSecondPicture = 21,
    kItemLibraryPicture = 22,
    kItemCompareRecord = 23,
    kItemHumanAttributes = 26,
    kItemVehicleAttributes = 27,
};

constexpr size_t kItemHeaderSize = 8;

// Items and sub-items have the same form.
struct Item {
    uint32_t length = 0;
    uint16_t type = 0;
    uint16_t value = 0; // of an object: the number of its sub-items
    ByteSpan body;
    // From the body's start to the container's end.
    ByteSpan onward;

    uint32_t EmbeddedLength() const { return ByteReader(onward).Skip(4).U32(); }
    KXPtr<CPacket> EmbeddedFrame() const { return CPacket::FromFrame(onward); }
};

// Reads items that lie back to back, and none beyond the end that it is given.
class ItemReader {
public:
    ItemReader(ByteSpan onward, size_t size) : m_onward(onward), m_in(onward.first(std::min(size, onward.size()))) {}

    // False when the item does not fit; its length is known all the same.
    bool Next(Item& item)
    {
        item.length = m_in.U32();
        item.type = m_in.U16();
        item.value = m_in.U16();
        item.onward = m_onward.subspan(m_in.Position());
        item.body = m_in.Bytes(item.length);
        return m_in.Ok();
    }

private:
    ByteSpan m_onward;
    ByteReader m_in;
};

// Calls `read(section, items)` for each section of a type, until that returns false or a section lies outside.
template <class Read>
void ForEachSection(const SmartContainer& container, SectionType type, Read read)
{
    for (const SmartSection& section : container.sections) {
        if (section.type != type)
            continue;
        if (section.offset >= container.bytes.size())
            return;
        ItemReader items(container.bytes.subspan(section.offset), section.size);
        if (!read(section, items))
            return;
    }
}

// For the two sections whose items have no sub-items. The first item that `read` refuses ends the reading, silently.
template <class Read>
void ForEachPlainItem(const SmartContainer& container, SectionType type, Read read)
{
    ForEachSection(container, type, [&](const SmartSection& section, ItemReader& items) {
        Item item;
        for (int index = 0; index < section.itemCount; ++index) {
            if (!items.Next(item) || !read(item))
                return false;
        }
        return true;
    });
}

bool TakePlainPicture(const Item& item, KXPtr<CPacket>& picture)
{
    const KXPtr<CPacket> frame = item.EmbeddedLength() < item.length ? item.EmbeddedFrame() : nullptr;
    if (frame)
        picture = frame;
    return bool(frame);
}

bool TakePlainRecord(const Item& item, size_t fullSize, ByteSpan& record)
{
    if (item.length < kSmartTextRecordSize)
        return false;
    record = item.body.first(std::min(fullSize, item.body.size()));
    return true;
}

// Reads the sections of one kind of object. Each step returns false when the reading is to end.
template <class Object>
class ObjectReader {
public:
    ObjectReader(const char* name, const IKXSmartFrame& frame, size_t headerSize = kSmartObjectHeaderSize)
        : m_name(name), m_frame(frame), m_headerSize(headerSize)
    {
    }

    IKXSmartFrame::Objects Read(const SmartContainer& container, SectionType type) const
    {
        IKXSmartFrame::Objects objects;
        ForEachSection(container, type, [&](const SmartSection& section, ItemReader& items) {
            objects = IKXSmartFrame::Objects(Bounded(section, container));
            Item item;
            for (std::unique_ptr<IKXSmartObject>& entry : objects) {
                if (!items.Next(item))
                    return FormatError(__LINE__, item.length, section.size);
                if (!ReadObject(item, entry))
                    return false;
            }
            return !objects.empty();
        });
        return objects;
    }

private:
    // As many objects as the section claims and its bytes have item headers for; the rest are refused. Each one read
    // also needs its object header, so the objects cost what the packet holds.
    size_t Bounded(const SmartSection& section, const SmartContainer& container) const
    {
        const size_t bytes = std::min<size_t>(section.size, container.bytes.size() - section.offset);
        const size_t room = bytes / kItemHeaderSize;
        if (section.itemCount <= room)
            return section.itemCount;
        KX_Log("%s---------->%d objects claimed, room for %d\n", m_name, int(section.itemCount), int(room));
        return room;
    }

    bool ReadObject(const Item& item, std::unique_ptr<IKXSmartObject>& entry) const
    {
        if (item.length < m_headerSize)
            return FormatError(__LINE__, m_headerSize, item.length);
        entry = std::make_unique<Object>(m_frame, item.body.first(m_headerSize));

        ItemReader subItems(item.onward.subspan(m_headerSize), item.length - m_headerSize);
        Item subItem;
        for (int index = 0; index < item.value; ++index) {
            if (!subItems.Next(subItem))
                return FormatError(__LINE__, subItem.length, item.length);
            if (!ReadSubItem(subItem, static_cast<Object&>(*entry)))
                return false;
        }
        return true;
    }

    bool ReadSubItem(const Item& item, Object& object) const
    {
        if (item.type == kItemTexts)
            return TakeRecord(item, kSmartTextRecordSize, object.attributes);
        if (item.type != kItemPicture)
            return ReadOwnSubItem(item, object);
        if (!TakePicture(item, object.picture))
            return false;
        object.hasOwnPicture = true;
        return true;
    }

    bool ReadOwnSubItem(const Item& item, IKXSmartFace& face) const
    {
        if (item.type == kItemSecondPicture)
            return TakePicture(item, face.secondPicture);
        if (item.type != kItemFaceRecord)
            return true;
        if (!TakeRecord(item, kSmartFaceRecordSize, face.faceRecord))
            return false;
        face.faceRecordValue = item.value;
        return true;
    }

    bool ReadOwnSubItem(const Item&, IKXSmartLicensePlate&) const { return true; }

    bool ReadOwnSubItem(const Item& item, IKXSmartHumanShape& human) const
    {
        return item.type != kItemHumanAttributes || TakeRecord(item, kSmartShapeRecordSize, human.humanAttributes);
    }

    bool ReadOwnSubItem(const Item& item, IKXSmartVehicleShape& vehicle) const
    {
        return item.type != kItemVehicleAttributes ||
               TakeRecord(item, kSmartShapeRecordSize, vehicle.vehicleAttributes);
    }

    bool TakePicture(const Item& item, KXPtr<CPacket>& picture) const
    {
        const KXPtr<CPacket> frame = item.EmbeddedLength() <= item.length ? item.EmbeddedFrame() : nullptr;
        if (!frame)
            return FormatError(__LINE__, item.EmbeddedLength(), item.length);
        picture = frame;
        return true;
    }

    bool TakeRecord(const Item& item, size_t size, ByteSpan& record) const
    {
        if (item.length < size)
            return FormatError(__LINE__, size, item.length);
        record = item.body.first(size);
        return true;
    }

    bool FormatError(int line, size_t needed, size_t room) const
    {
        KX_Log("%s(%d)---------->Format Error(len = %d, size = %d)\n", m_name, line, int(needed), int(room));
        return false;
    }

    const char* const m_name;
    const IKXSmartFrame& m_frame;
    const size_t m_headerSize;
};

} // namespace

KXPtr<IKXSmartFrame> IKXSmartFrame::Create(CPacket* packet)
{
    const KXPtr<IKXSmartFrame> frame = KXMake<IKXSmartFrame>();
    return frame->Setup(packet) == kOk ? frame : nullptr;
}

int IKXSmartFrame::Setup(CPacket* packet)
{
    if (packet && m_packet == packet)
        return kOk;
    Clear();
    const std::optional<SmartContainer> container = KX_ReadSmartContainer(packet);
    if (!container)
        return kBadArgument;
    m_packet = KXRetain(packet);

    SetupPicture(*container);
    m_objects[size_t(SmartKind::Face)] =
        ObjectReader<IKXSmartFace>("IKXSmartFrame::SetupFace", *this).Read(*container, kSectionFaces);
    SetupFaceCompare(*container);
    m_objects[size_t(SmartKind::LicensePlate)] =
        ObjectReader<IKXSmartLicensePlate>("IKXSmartFrame::SetupLicensePlate", *this, kSmartPlateHeaderSize)
            .Read(*container, kSectionLicensePlates);
    m_objects[size_t(SmartKind::HumanShape)] =
        ObjectReader<IKXSmartHumanShape>("IKXSmartFrame::SetupHumanShape", *this).Read(*container, kSectionHumanShapes);
    m_objects[size_t(SmartKind::VehicleShape)] =
        ObjectReader<IKXSmartVehicleShape>("IKXSmartFrame::SetupVehicleShape", *this)
            .Read(*container, kSectionVehicleShapes);
    return kOk;
}

void IKXSmartFrame::SetupPicture(const SmartContainer& container)
{
    ForEachPlainItem(container, kSectionPicture, [this](const Item& item) {
        if (item.type == kItemPicture)
            return TakePlainPicture(item, m_framePicture);
        return item.type != kItemTexts || TakePlainRecord(item, kSmartTextRecordSize, m_frameRecord);
    });
}

void IKXSmartFrame::SetupFaceCompare(const SmartContainer& container)
{
    ForEachPlainItem(container, kSectionFaceCompare, [this](const Item& item) {
        if (item.type == kItemPicture)
            return TakePlainPicture(item, m_comparison.snapshot);
        if (item.type == kItemLibraryPicture)
            return TakePlainPicture(item, m_comparison.library);
        return item.type != kItemCompareRecord || TakePlainRecord(item, kSmartCompareRecordSize, m_comparison.record);
    });
}

void IKXSmartFrame::Clear()
{
    m_objects = {};
    m_comparison = {};
    m_frameRecord = {};
    m_decodedPicture.Reset();
    m_framePicture.Reset();
    m_packet.Reset();
}

void IKXSmartFrame::SetPicture(CKXPacketPIC* picture)
{
    m_decodedPicture = KXRetain(picture);
    for (SmartKind kind : {SmartKind::Face, SmartKind::HumanShape, SmartKind::VehicleShape, SmartKind::LicensePlate}) {
        CutOut(GetObjects(kind));
        if (GetCount(kind) > 0)
            return;
    }
}

void IKXSmartFrame::CutOut(const Objects& objects)
{
    const CKXPacketPIC* picture = m_decodedPicture.Get();
    int64_t areaLeft = picture ? kSmartCutPictures * int64_t(picture->Width()) * picture->Height() : 0;
    int refused = 0;
    for (const std::unique_ptr<IKXSmartObject>& object : objects) {
        if (object && object->Crop(areaLeft) == kFull)
            ++refused;
    }
    if (refused > 0)
        KX_Log("IKXSmartFrame::SetPicture---------->%d of %d cuts refused, beyond %d pictures\n", refused,
               int(objects.size()), kSmartCutPictures);
}

IKXSmartObject* IKXSmartFrame::GetAt(SmartKind kind, int index) const
{
    return index >= 0 && index < GetCount(kind) ? GetObjects(kind)[size_t(index)].get() : nullptr;
}

IKXSmartFace* IKXSmartFrame::GetFace(int index) const
{
    return static_cast<IKXSmartFace*>(GetAt(SmartKind::Face, index));
}

IKXSmartLicensePlate* IKXSmartFrame::GetLicensePlate(int index) const
{
    return static_cast<IKXSmartLicensePlate*>(GetAt(SmartKind::LicensePlate, index));
}

IKXSmartHumanShape* IKXSmartFrame::GetHumanShape(int index) const
{
    return static_cast<IKXSmartHumanShape*>(GetAt(SmartKind::HumanShape, index));
}

IKXSmartVehicleShape* IKXSmartFrame::GetVehicleShape(int index) const
{
    return static_cast<IKXSmartVehicleShape*>(GetAt(SmartKind::VehicleShape, index));
}

bool IKXSmartFrame::HasOwnPictures() const
{
    return std::any_of(m_objects.begin(), m_objects.end(), [](const Objects& objects) {
        return std::any_of(objects.begin(), objects.end(),
                           [](const auto& object) { return object && object->hasOwnPicture; });
    });
}
