#include "plugin/storage/OwnFolders.h"

#include "KXPanel/SnapshotFolders.h"
#include "kxbase/KXMutex.h"
#include "os/CodePage.h"
#include "plugin/storage/LocalFiles.h"
#include "plugin/storage/UserSettings.h"

#include <set>

namespace {

// A side panel in one control shows the captures that the video panel of another has saved.
struct SmartSnapshotFolders {
    CKXMutex lock;
    std::set<std::string> folders;
};

SmartSnapshotFolders& SmartFolders()
{
    static SmartSnapshotFolders shared;
    return shared;
}

} // namespace

std::vector<std::wstring> KXOwnFolders()
{
    std::vector<std::wstring> folders;
    for (int type : {kRecordFolder, kRemoteFolder, kSnapFolder, kPictureFolder, kCutFolder})
        folders.push_back(KXReadFolderPath(type));
    folders.push_back(KXGetUserDataDir());
    folders.push_back(KXGetPicturePath(L""));

    SmartSnapshotFolders& smart = SmartFolders();
    const CKXGuard guard(smart.lock);
    for (const std::string& face : smart.folders) {
        if (const auto derived = SnapshotFolders::FromFaceFolder(face)) {
            for (const std::string* folder :
                 {&derived->face, &derived->humanBody, &derived->licensePlate, &derived->vehicleShape})
                folders.push_back(os::AnsiToWide(*folder));
        }
    }
    std::erase_if(folders, [](const std::wstring& folder) { return folder.empty(); });
    return folders;
}

void KXAddSmartSnapshotFolder(const std::string& faceFolder)
{
    SmartSnapshotFolders& smart = SmartFolders();
    const CKXGuard guard(smart.lock);
    smart.folders.insert(faceFolder);
}
