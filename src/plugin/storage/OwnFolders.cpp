#include "plugin/storage/OwnFolders.h"

#include "KXPanel/SnapshotFolders.h"
#include "kxbase/KXMutex.h"
#include "os/CodePage.h"
#include "plugin/storage/SiteRecords.h"
#include "plugin/storage/UserSettings.h"

#include <map>
#include <set>

namespace {

// A side panel in one control shows the captures that the video panel of another has saved.
struct SmartSnapshotFolders {
    CKXMutex lock;
    std::map<PageSite, std::set<std::string>> folders;
};

SmartSnapshotFolders& SmartFolders()
{
    static SmartSnapshotFolders shared;
    return shared;
}

} // namespace

std::vector<std::wstring> KXSmartSnapshotFolders(const std::string& faceFolder)
{
    std::vector<std::wstring> folders;
    if (const auto derived = SnapshotFolders::FromFaceFolder(faceFolder)) {
        for (const std::string* folder :
             {&derived->face, &derived->humanBody, &derived->licensePlate, &derived->vehicleShape})
            folders.push_back(os::AnsiToWide(*folder));
    }
    std::erase_if(folders, [](const std::wstring& folder) { return folder.empty(); });
    return folders;
}

std::vector<std::wstring> KXOwnFolders(const PageSite& site)
{
    std::vector<std::wstring> folders;
    for (int type : {kTempFolder, kRecordFolder, kRemoteFolder, kSnapFolder, kPictureFolder, kCutFolder}) {
        folders.push_back(KXDefaultFolderPath(site, type));
        // A setting alone is the page's: it counts once the user has agreed to the folder.
        if (const std::wstring set = KXReadFolderPath(site, type); KXFolderAnswer(site, set).value_or(false))
            folders.push_back(set);
    }

    SmartSnapshotFolders& smart = SmartFolders();
    const CKXGuard guard(smart.lock);
    for (const std::string& face : smart.folders[site]) {
        for (std::wstring& folder : KXSmartSnapshotFolders(face))
            folders.push_back(std::move(folder));
    }
    std::erase_if(folders, [](const std::wstring& folder) { return folder.empty(); });
    return folders;
}

void KXAddSmartSnapshotFolder(const PageSite& site, const std::string& faceFolder)
{
    SmartSnapshotFolders& smart = SmartFolders();
    const CKXGuard guard(smart.lock);
    smart.folders[site].insert(faceFolder);
}
