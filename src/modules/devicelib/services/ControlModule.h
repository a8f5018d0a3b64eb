#pragma once

#include "devicelib/services/Module.h"
#include "kxbase/KXWriteGate.h"

namespace GX_LIB {

// Moves whole files to and from devices, one at a time: a device's replies do not say which transfer they answer.
// Results are 0 or an SdkError. An export is a configuration, an extended one a certificate; either is written
// through the write rules that the control installs, as a file of that kind.
class CDvrControlModule {
public:
    int ImportFile(CDvrDevice& device, const char* path);
    int ImportFileEx(CDvrDevice& device, const char* path, int value);
    int ExportFile(CDvrDevice& device, const char* path);
    int ExportFileEx(CDvrDevice& device, const char* path, int value);

private:
    int Import(CDvrDevice& device, const char* path, TransferValues transfer, size_t largest, int waitMs);
    int Export(CDvrDevice& device, const char* path, const TransferValues& transfer, KXFileKind kind, int waitMs);

    os::Mutex m_deviceFileLock;
};

} // namespace GX_LIB
