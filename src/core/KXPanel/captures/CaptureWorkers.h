#pragma once

#include "KXPanel/captures/RecordFeed.h"
#include "KXPanel/captures/SmartCaptures.h"

using IMRVBlend = RecordFeed<ISmartInfo>;
using IFaceCompare = RecordFeed<IFaceCompareInfo>;

// Writes pictures in the order in which they came. Stopping waits until all are written.
class IPictureSave final : public CKXThread {
public:
    IPictureSave() : CKXThread("IPictureSave") {}
    ~IPictureSave() override { Stop(); }

    void Add(IPictureInfo file);

private:
    int Run() override;
    void OnMessage(const CKXMessageT& message) override;
};

// The threads between a video panel's smart streams and its side panels. They start when a side panel is first linked.
class CaptureWorkers {
public:
    // Null unlinks; the workers go on.
    void LinkSnapshots(RecordDisplay<ISmartInfo>* panel);
    void LinkComparisons(RecordDisplay<IFaceCompareInfo>* panel);
    void Stop();

    // From any thread. Nothing is saved or shown, not even a comparison, until a snapshot strip has been linked.
    void Take(const IKXSmartFrame& frame, SmartKind kind, const std::string& folder, const KXViewInfo& view);

private:
    IPictureSave m_pictureSave;
    IMRVBlend m_blend{"IMRVBlend"};
    IFaceCompare m_faceCompare{"IFaceCompare"};
};
