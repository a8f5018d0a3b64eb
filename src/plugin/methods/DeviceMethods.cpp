#include "plugin/methods/DeviceMethods.h"

#include "os/CodePage.h"
#include "plugin/control/PluginCore.h"
#include "plugin/storage/DeviceFileScope.h"
#include "plugin/storage/SiteRecords.h"
#include "plugin/storage/WriteCheck.h"
#include "plugin/text/FileNames.h"
#include "plugin/text/WritePaths.h"

#include <algorithm>

STDMETHODIMP DeviceMethods::IDeviceOpen(BSTR url)
{
    return Guard([&] { CKXPluginCore::CreatePlugin(m_device, Ansi(url)); });
}

STDMETHODIMP DeviceMethods::IDeviceOpenEx(BSTR url, BSTR encryptKey, BSTR decryptKey)
{
    return Guard([&] { KXCore_CreatePlugin(m_device, Ansi(url), Ansi(encryptKey), Ansi(decryptKey)); });
}

STDMETHODIMP DeviceMethods::IDeviceClose()
{
    return Guard([&] { CKXPluginCore::DestroyPlugin(m_device); });
}

STDMETHODIMP DeviceMethods::IStartUpgrade(BSTR fileName)
{
    return Guard([&] {
        if (const Ansi firmware(fileName); IsSendable(firmware))
            CKXPluginCore::PluginStartUpgrade(m_device, firmware);
    });
}

STDMETHODIMP DeviceMethods::IStopUpgrade()
{
    return Guard([&] { CKXPluginCore::PluginStopUpgrade(m_device); });
}

STDMETHODIMP DeviceMethods::IUpgradeGetProgress(LONG* progress)
{
    return Answer(progress, [&] { return CKXPluginCore::PluginGetUpgradeProgress(m_device); });
}

STDMETHODIMP DeviceMethods::IUpgradeGetStatus(LONG* status)
{
    return Answer(status, [&] { return CKXPluginCore::PluginGetUpgradeStatus(m_device); });
}

// The path is ignored: this starts no upgrade.
STDMETHODIMP DeviceMethods::IUpgradeOpenEx(BSTR url, BSTR, BSTR encryptKey, BSTR decryptKey, BSTR mediaKey)
{
    return Guard(
        [&] { KXCore_CreateUpgrade(m_upgrade, Ansi(url), Ansi(encryptKey), Ansi(decryptKey), Ansi(mediaKey)); });
}

STDMETHODIMP DeviceMethods::IUpgradeCloseEx()
{
    return Guard([&] { KXCore_DestroyUpgrade(m_upgrade); });
}

STDMETHODIMP DeviceMethods::IImportConfig(BSTR fileName, LONG* result)
{
    return Answer(result, [&] {
        const Ansi file(fileName);
        return IsSendable(file) ? CKXPluginCore::PluginImportConfig(m_device, file) : NotSent();
    });
}

STDMETHODIMP DeviceMethods::IExportConfig(BSTR fileName, LONG* result)
{
    return Answer(result, [&] {
        const Ansi file(fileName);
        return Receive(file, KXFileKind::Configuration,
                       [&] { return std::min(CKXPluginCore::PluginExportConfig(m_device, file), 1); });
    });
}

STDMETHODIMP DeviceMethods::IHttpsDownloadCert(BSTR fileName, LONG type, LONG* result)
{
    return Answer(result, [&] {
        const Ansi file(fileName);
        return Receive(file, KXFileKind::Certificate,
                       [&] { return CKXPluginCore::PluginDownloadCert(m_device, file, type); });
    });
}

STDMETHODIMP DeviceMethods::IHttpsInstallCert(BSTR fileName, LONG type, LONG* result)
{
    return Answer(result, [&] {
        const Ansi file(fileName);
        return IsSendable(file) ? CKXPluginCore::PluginInstallCert(m_device, file, type) : NotSent();
    });
}

int DeviceMethods::Receive(const Ansi& file, KXFileKind kind, const std::function<int()>& fetch) const
{
    // The device chooses the bytes, so they go only where the user chose, or where nothing of the user's lies.
    const std::optional<std::wstring> target = KXDeviceFileTarget(m_siteFiles, os::AnsiToWide(file.Text()), kind);
    if (!target)
        return m_device ? kNotReceived : kNullObject;
    // The device library writes on this thread, and its file is judged by the handle as this target.
    const DeviceFileScope scope(m_siteFiles, *target);
    return fetch();
}

bool DeviceMethods::IsSendable(const Ansi& file) const
{
    return m_siteFiles.MayRead(file.Text(), ReadPurpose::AnyFile);
}

int DeviceMethods::NotSent() const
{
    // As for a file that cannot be read, so that a page learns nothing of files that it may not send.
    constexpr int kNotImported = 0;
    return m_device ? kNotImported : kNullObject;
}

void DeviceMethods::ReleaseDevices()
{
    CKXPluginCore::DestroyPlugin(m_device);
    KXCore_DestroyUpgrade(m_upgrade);
}
