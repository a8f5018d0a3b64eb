#include "KXPanel/captures/CaptureWorkers.h"

#include "kxbase/KXResult.h"
#include "kxbase/KXWriteGate.h"
#include "os/File.h"

namespace {

constexpr int kMessageSave = kMessageUser;

template <class Record>
void Link(RecordFeed<Record>& feed, RecordDisplay<Record>* panel)
{
    feed.SetPanel(panel);
    if (panel)
        feed.Start();
}

} // namespace

void IPictureSave::Add(IPictureInfo file)
{
    KXPostMessage(kMessageSave, nullptr, 0, std::make_shared<IPictureInfo>(std::move(file)));
}

int IPictureSave::Run()
{
    for (CKXMessageT message; IsRunning() && GetMessage(message, kInfinite) == kOk; message = {})
        OnMessage(message);
    return kOk;
}

void IPictureSave::OnMessage(const CKXMessageT& message)
{
    if (message.id != kMessageSave)
        return;
    const auto& file = *static_cast<const IPictureInfo*>(message.payload.get());
    os::File saved;
    if (KX_OpenForWriting(saved, file.path, KXFileKind::Picture) != kOk)
        return;
    if (!saved.Write(file.picture->Payload()))
        saved.Discard();
}

void CaptureWorkers::LinkSnapshots(RecordDisplay<ISmartInfo>* panel)
{
    if (panel)
        m_pictureSave.Start();
    Link(m_blend, panel);
}

void CaptureWorkers::LinkComparisons(RecordDisplay<IFaceCompareInfo>* panel)
{
    Link(m_faceCompare, panel);
}

void CaptureWorkers::Stop()
{
    m_blend.Stop();
    m_faceCompare.Stop();
    m_pictureSave.Stop();
}

void CaptureWorkers::Take(const IKXSmartFrame& frame, SmartKind kind, const std::string& folder, const KXViewInfo& view)
{
    if (!m_blend.IsRunning())
        return;
    if (!folder.empty())
        KX_MakeFolders(folder);

    SmartCaptures captures = CollectCaptures(frame, kind, folder, view);
    for (IPictureInfo& file : captures.files)
        m_pictureSave.Add(std::move(file));
    for (auto& record : captures.records)
        m_blend.Add(std::move(record));
    if (captures.comparison)
        m_faceCompare.Add(std::move(captures.comparison));
}
