#pragma once

#include "plugin/control/ControlBase.h"
#include "plugin/flat/DeviceFunctions.h"

#include <functional>

// The device object: firmware upgrade, configuration files and certificates.
class DeviceMethods : public virtual ControlBase {
public:
    STDMETHODIMP IDeviceOpen(BSTR url) override;
    STDMETHODIMP IDeviceOpenEx(BSTR url, BSTR encryptKey, BSTR decryptKey) override;
    STDMETHODIMP IDeviceClose() override;
    STDMETHODIMP IStartUpgrade(BSTR fileName) override;
    STDMETHODIMP IStopUpgrade() override;
    STDMETHODIMP IUpgradeGetProgress(LONG* progress) override;
    STDMETHODIMP IUpgradeGetStatus(LONG* status) override;
    STDMETHODIMP IUpgradeOpenEx(BSTR url, BSTR path, BSTR encryptKey, BSTR decryptKey, BSTR mediaKey) override;
    STDMETHODIMP IUpgradeCloseEx() override;
    STDMETHODIMP IImportConfig(BSTR fileName, LONG* result) override;
    STDMETHODIMP IExportConfig(BSTR fileName, LONG* result) override;
    STDMETHODIMP IHttpsDownloadCert(BSTR fileName, LONG type, LONG* result) override;
    STDMETHODIMP IHttpsInstallCert(BSTR fileName, LONG type, LONG* result) override;

protected:
    // Closes the device and upgrade objects, when the window goes.
    void ReleaseDevices();

private:
    // Whether a file of the page may go to the device, and what the page is told when it may not.
    bool IsSendable(const Ansi& file) const;
    int NotSent() const;
    // Has the device's file fetched into the file, when it may go there: the file that the user chose in the save
    // dialog, or one in the site's own folder for the kind that the control has not found there or made itself.
    int Receive(const Ansi& file, KXFileKind kind, const std::function<int()>& fetch) const;
    static constexpr int kNotReceived = 0;

    KXDevicePtr m_device;
    // Only held: every method that upgrades works on the device object.
    KXDevicePtr m_upgrade;
};
