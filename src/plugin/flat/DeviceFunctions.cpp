#include "plugin/flat/DeviceFunctions.h"

#include "KXCore/KXCore.h"
#include "kxbase/KXUrl.h"
#include "plugin/storage/WriteCheck.h"

namespace {

constexpr int kNotWritten = 0;

int Create(KXDevicePtr& slot, const char* name, const char* text, const char* encryptKey, const char* decryptKey)
{
    KXCore_DestroyPlugin(slot);
    const CKXUrl url(text);
    if (url.Scheme().empty())
        return kBadArgument;
    KXDevicePtr device = KXCore_Create<IKXDevice>(name, url.Plain().c_str());
    if (!device)
        return kNotSupported;
    // The keys come first, as the device logs in with them once it is open.
    device->SetCredentials(encryptKey, decryptKey);
    if (const int result = device->Open(url); result != kOk)
        return result;
    slot = std::move(device);
    return kOk;
}

bool MayWrite(const char* path, KXFileKind kind)
{
    return path && KXIsSafeToWrite(std::string(path), kind);
}

} // namespace

int KXCore_CreatePlugin(KXDevicePtr& device, const char* url, const char* encryptKey, const char* decryptKey)
{
    return Create(device, IKXDevice::kPluginName, url, encryptKey, decryptKey);
}

int KXCore_CreateUpgrade(KXDevicePtr& upgrade, const char* url, const char* encryptKey, const char* decryptKey,
                         const char*)
{
    return Create(upgrade, IKXDevice::kUpgradeName, url, encryptKey, decryptKey);
}

int KXCore_DestroyPlugin(KXDevicePtr& device)
{
    if (!device)
        return kNullObject;
    std::exchange(device, nullptr)->Close();
    return kOk;
}

int KXCore_DestroyUpgrade(KXDevicePtr& upgrade)
{
    return std::exchange(upgrade, nullptr) ? kOk : kBadArgument;
}

int KXCore_PluginStartUpgrade(const KXDevicePtr& device, const char* path)
{
    return device ? device->StartUpgrade(path) : kNullObject;
}

int KXCore_PluginStopUpgrade(const KXDevicePtr& device)
{
    return device ? device->StopUpgrade() : kNullObject;
}

int KXCore_PluginGetUpgradeStatus(const KXDevicePtr& device)
{
    return device ? device->GetState() : kNullObject;
}

int KXCore_PluginGetUpgradeProgress(const KXDevicePtr& device)
{
    return device ? device->GetProgress() : kNullObject;
}

int KXCore_PluginImportConfig(const KXDevicePtr& device, const char* path)
{
    if (!path)
        return kBadArgument;
    return device ? device->ImportConfig(path) : kNullObject;
}

int KXCore_PluginExportConfig(const KXDevicePtr& device, const char* path)
{
    if (!path)
        return kBadArgument;
    if (!device)
        return kNullObject;
    return MayWrite(path, KXFileKind::Configuration) ? device->ExportConfig(path) : kNotWritten;
}

int KXCore_PluginDownloadCert(const KXDevicePtr& device, const char* path, int type)
{
    if (!device)
        return kNullObject;
    return MayWrite(path, KXFileKind::Certificate) ? device->DownloadCert(path, type) : kNotWritten;
}

int KXCore_PluginInstallCert(const KXDevicePtr& device, const char* path, int type)
{
    return device ? device->InstallCert(path, type) : kNullObject;
}

int KXCore_PluginAddStateListener(const KXDevicePtr& device, void* user, KXSignalCallback callback)
{
    return device ? device->Connect(user, callback) : kNullObject;
}

int KXCore_PluginRemoveStateListener(const KXDevicePtr& device, void* user, KXSignalCallback callback)
{
    return device ? device->Disconnect(user, callback) : kNullObject;
}
