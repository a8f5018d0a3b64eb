// From a smart result to the records that the side panels show and the files that are to be written.
#pragma once

#include "KXCore/smart/SnapshotRecords.h"

#include <memory>
#include <vector>

struct SmartCaptures {
    std::vector<IPictureInfo> files;
    std::vector<std::shared_ptr<const ISmartInfo>> records;
    std::shared_ptr<const IFaceCompareInfo> comparison;
};

// Of the objects of that kind only. `folder` ends in a separator, and every file lies directly in it; without a folder
// there are no files.
SmartCaptures CollectCaptures(const IKXSmartFrame& frame, SmartKind kind, const std::string& folder,
                              const KXViewInfo& view);
