#include "devicelib/protocol/UpgradeFiles.h"

#include "devicelib/protocol/StrParse.h"
#include "kxbase/KXText.h"

namespace GX_LIB {

DvrUpgradeKind UpgradeKindOf(ByteSpan head)
{
    const std::string_view text = AsText(head);
    if (text.starts_with("QZ") || text.starts_with("PK") || text.starts_with("JW"))
        return kUpgradeArchive;
    if (text.starts_with('U'))
        return kUpgradeImage;
    return text.starts_with("\xC0\x80") ? kUpgradeBootImage : kUpgradeOtherFile;
}

std::vector<CalibrationFile> ListCalibrationFiles(const std::string& resultPath)
{
    constexpr const char* kNames[] = {"/cam1_LUT257_0_hflip0.bin", "/cam2_LUT257_0_hflip0.bin", "/camview_anchors.txt"};
    const size_t nameStart = resultPath.rfind('/') + 1;
    CStrParse result("_");
    result.Parse(resultPath.substr(nameStart));
    const std::string prefix = resultPath.substr(0, nameStart) + result.GetItem(0) + "_Stitched_";

    std::vector<CalibrationFile> files;
    for (size_t item = 1; item < result.Items().size(); ++item) {
        const std::string& camera = result.Items()[item];
        CalibrationTag tag{.value = uint32_t(KX_LeadingNumber<int>(camera).value_or(0))};
        for (const char* name : kNames) {
            ++tag.marker;
            files.push_back({prefix + camera + name, tag});
        }
    }
    return files;
}

} // namespace GX_LIB
