#include "KXPanel/captures/SmartCaptures.h"

#include "KXPanel/SnapshotFolders.h"
#include "kxbase/KXString.h"
#include "os/CodePage.h"

namespace {

// Stripped last, since the conversion may itself turn a character into a slash or a question mark.
std::string NamePart(ByteSpan record, int index)
{
    return StripFileNameChars(os::WideToFileCodePage(os::Utf8ToWide(KX_SmartText(record, index))));
}

std::string TimeText(const CPacket* picture)
{
    const CKXTime time = picture ? picture->GetTime() : CKXTime::NowLocal();
    return KX_Format("%d%02d%02dT%02d%02d%02d%03d", time.GetYear(), time.GetMonth(), time.GetDay(), time.GetHour(),
                     time.GetMinute(), time.GetSecond(), time.GetMilliseconds());
}

class Collector {
public:
    Collector(const IKXSmartFrame& frame, SmartKind kind, const std::string& folder, const KXViewInfo& view)
        : m_frame(frame), m_kind(kind), m_folder(folder), m_view(view)
    {
    }

    SmartCaptures Collect()
    {
        SaveFramePicture();
        for (const auto& object : m_frame.GetObjects(m_kind)) {
            if (object)
                Add(*object);
        }
        const IKXSmartFrame::FaceComparison& comparison = m_frame.Comparison();
        if (m_kind == SmartKind::Face && comparison.snapshot && comparison.library && !comparison.record.empty())
            m_captures.comparison = std::make_shared<IFaceCompareInfo>(comparison, m_view);
        return std::move(m_captures);
    }

private:
    // The path, or nothing when the picture is not saved. Only faces are saved without a record to name them.
    std::string Save(CPacket* picture, ByteSpan record, const CPacket* timeSource, const std::string& suffix)
    {
        if (!picture || m_folder.empty() || (record.empty() && m_kind != SmartKind::Face))
            return {};
        std::string path = m_folder;
        if (!record.empty())
            path += KX_Format("%s_%s_", NamePart(record, 0).c_str(), NamePart(record, 1).c_str());
        path.append(TimeText(timeSource)).append(suffix);
        m_captures.files.push_back({KXRetain(picture), path});
        return path;
    }

    std::string SaveOwnPicture(const IKXSmartObject& object, const CPacket* timeSource)
    {
        return Save(object.picture.Get(), object.attributes, timeSource, KX_Format("_%d.jpg", object.GetId()));
    }

    void SaveFramePicture()
    {
        std::string suffix;
        for (const auto& object : m_frame.GetObjects(m_kind)) {
            if (object)
                suffix += KX_Format("_%d", object->GetId());
        }
        CPacket* const picture = m_frame.FramePicture();
        m_framePath = Save(picture, m_frame.FrameRecord(), picture, suffix.append("_YT.jpg"));
    }

    void Add(const IKXSmartObject& object)
    {
        if (m_kind == SmartKind::Face)
            return AddFace(static_cast<const IKXSmartFace&>(object));

        const std::string path = SaveOwnPicture(object, object.picture.Get());
        auto& records = m_captures.records;
        if (m_kind == SmartKind::LicensePlate) {
            records.push_back(std::make_shared<ILicencePlateInfo>(static_cast<const IKXSmartLicensePlate&>(object)));
        } else if (m_kind == SmartKind::HumanShape) {
            records.push_back(std::make_shared<IHumanShapeInfo>(static_cast<const IKXSmartHumanShape&>(object),
                                                                m_frame.FramePicture()));
        } else {
            auto vehicle = std::make_shared<IVehicleShapeInfo>(static_cast<const IKXSmartVehicleShape&>(object),
                                                               m_frame.FramePicture());
            vehicle->picturePath = path;
            vehicle->framePicturePath = m_framePath;
            records.push_back(std::move(vehicle));
        }
    }

    void AddFace(const IKXSmartFace& face)
    {
        if (!face.picture && !face.secondPicture)
            return;
        const CPacket* timeSource = m_frame.FramePicture();
        if (!timeSource)
            timeSource = face.picture ? face.picture.Get() : face.secondPicture.Get();

        auto record = std::make_shared<IMRVSmartFace>(face, m_frame.FramePicture(), m_view);
        if (face.hasOwnPicture)
            record->picturePath = SaveOwnPicture(face, timeSource);
        record->secondPicturePath =
            Save(face.secondPicture.Get(), face.attributes, timeSource, KX_Format("_%d_gj.jpg", face.GetId()));
        record->framePicturePath = m_framePath;
        m_captures.records.push_back(std::move(record));
    }

    const IKXSmartFrame& m_frame;
    const SmartKind m_kind;
    const std::string& m_folder;
    const KXViewInfo& m_view;
    std::string m_framePath;
    SmartCaptures m_captures;
};

} // namespace

SmartCaptures CollectCaptures(const IKXSmartFrame& frame, SmartKind kind, const std::string& folder,
                              const KXViewInfo& view)
{
    return Collector(frame, kind, folder, view).Collect();
}
