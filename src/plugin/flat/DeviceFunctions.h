// The flat functions for device and upgrade objects. Without an object they give kNullObject, unless said otherwise.
#pragma once

#include "KXMedia/KXDevice.h"

using KXDevicePtr = KXPtr<IKXDevice>;

// They end the object that the slot held, and leave it empty when they fail. Keys may be null.
int KXCore_CreatePlugin(KXDevicePtr& device, const char* url, const char* encryptKey, const char* decryptKey);
int KXCore_CreateUpgrade(KXDevicePtr& upgrade, const char* url, const char* encryptKey, const char* decryptKey,
                         const char* mediaKey);
// Both empty the slot. The second gives kBadArgument when it was empty.
int KXCore_DestroyPlugin(KXDevicePtr& device);
int KXCore_DestroyUpgrade(KXDevicePtr& upgrade);

int KXCore_PluginStartUpgrade(const KXDevicePtr& device, const char* path);
int KXCore_PluginStopUpgrade(const KXDevicePtr& device);
int KXCore_PluginGetUpgradeStatus(const KXDevicePtr& device);
int KXCore_PluginGetUpgradeProgress(const KXDevicePtr& device);

// 1 for success. The two that write give 0 for a path that a page may not write to.
int KXCore_PluginImportConfig(const KXDevicePtr& device, const char* path);
int KXCore_PluginExportConfig(const KXDevicePtr& device, const char* path);
int KXCore_PluginDownloadCert(const KXDevicePtr& device, const char* path, int type);
int KXCore_PluginInstallCert(const KXDevicePtr& device, const char* path, int type);

int KXCore_PluginAddStateListener(const KXDevicePtr& device, void* user, KXSignalCallback callback);
// Waits for a running callback.
int KXCore_PluginRemoveStateListener(const KXDevicePtr& device, void* user, KXSignalCallback callback);
