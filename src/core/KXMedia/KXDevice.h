#pragma once

#include "kxbase/KXInterface.h"
#include "kxbase/KXSignal.h"

class CKXUrl;

// The page knows these by number.
enum KXUpgradeState : int {
    kUpgradeFailed = 0,
    kUpgradeSucceeded = 1,
    kUpgradeTransferring = 2,
    kUpgradeWriting = 3, // also: started, with nothing sent yet
    kUpgradeIdle = 4,
};

// A device as something to maintain: its firmware, configuration and certificates.
// The registry makes one for either name. The last Release closes it.
class IKXDevice : public IKXInterface {
public:
    static constexpr char kPluginName[] = "IKXPlugin";
    static constexpr char kUpgradeName[] = "IKXUpgrade";

    const char* GetName() const override { return "IKXDevice"; }

    virtual int SetCredentials(const char* /*encrypt*/, const char* /*decrypt*/) { return kNotSupported; }
    virtual int Open(const CKXUrl& /*url*/) { return kNotSupported; }
    virtual int Close() { return kNotSupported; }
    // DeviceLogin, DeviceDisconnected and DeviceReconnected, each with a CKXMsg.
    virtual int Connect(void* /*user*/, KXSignalCallback /*callback*/) { return kNotSupported; }
    virtual int Disconnect(void* /*user*/, KXSignalCallback /*callback*/) { return kNotSupported; }

    virtual int StartUpgrade(const char* /*path*/) { return kNotSupported; }
    virtual int StopUpgrade() { return kNotSupported; }
    // A KXUpgradeState.
    virtual int GetState() { return kNotSupported; }
    // The transfer fills 0 to 50 percent, the device's writing the rest. Polling it also finds a stalled upgrade.
    virtual int GetProgress() { return kNotSupported; }

    // These wait for the device, and give 1 for success, 0 for failure, or an error when they could not ask.
    virtual int ImportConfig(const char* /*path*/) { return kNotSupported; }
    virtual int ExportConfig(const char* /*path*/) { return kNotSupported; }
    virtual int DownloadCert(const char* /*path*/, int /*value*/) { return kNotSupported; }
    // After a success it gives the device's ability bit 0.
    virtual int InstallCert(const char* /*path*/, int /*value*/) { return kNotSupported; }

    virtual int GetChannelCount() { return kNotSupported; }
    virtual int QueryAbility(int /*bit*/) { return kNotSupported; }
};
