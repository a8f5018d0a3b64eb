#pragma once

#include "devicelib/services/Module.h"

namespace GX_LIB {

// Moves whole files to and from devices, one at a time: a device's replies do not say which transfer they answer.
// Results are 0 or an SdkError.
class CDvrControlModule {
public:
    int ImportFile(CDvrDevice& device, const char* path);
    int ImportFileEx(CDvrDevice& device, const char* path, int value);
    int ExportFile(CDvrDevice& device, const char* path);
    int ExportFileEx(CDvrDevice& device, const char* path, int value);

private:
    int Import(CDvrDevice& device, const char* path, TransferValues transfer, size_t largest, int waitMs);
    int Export(CDvrDevice& device, const char* path, const TransferValues& transfer, int waitMs);

    os::Mutex m_deviceFileLock;
};

} // namespace GX_LIB
