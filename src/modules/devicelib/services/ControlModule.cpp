#include "devicelib/services/ControlModule.h"

#include "devicelib/services/ReplyWaiter.h"
#include "kxbase/KXResult.h"
#include "kxbase/KXWriteGate.h"
#include "os/File.h"

namespace GX_LIB {

namespace {

constexpr size_t kLargestImport = 2'097'152;
constexpr size_t kLargestImportEx = 262'144;
constexpr int kTransferWaitMs = 30'000;
constexpr int kImportExWaitMs = 20'000;
constexpr int kExportExWaitMs = 5000;

// Is written as NAME.part, through the control's rules, and takes its name only when it is whole, so that an export
// that fails leaves what was there.
class UnfinishedFile {
public:
    UnfinishedFile(const std::string& target, KXFileKind kind)
        : m_target(target), m_kind(kind), m_isOpen(KX_OpenUnfinished(m_file, target, kind) == kOk)
    {
    }

    ~UnfinishedFile()
    {
        if (m_isOpen)
            m_file.Discard();
    }

    bool IsOpen() const { return m_isOpen; }

    bool Commit(ByteSpan content)
    {
        const std::string written = KX_WrittenPath(m_file, m_target + kUnfinishedSuffix);
        if (!m_file.Write(content) || !m_file.Close())
            return false;
        m_isOpen = false;
        if (KX_TakeFinalName(written, m_kind))
            return true;
        os::RemoveFile(written);
        return false;
    }

private:
    const std::string m_target;
    const KXFileKind m_kind;
    os::File m_file;
    bool m_isOpen;
};

} // namespace

int CDvrControlModule::ImportFile(CDvrDevice& device, const char* path)
{
    return Import(device, path, {.operation = kTransferImport, .flag = true}, kLargestImport, kTransferWaitMs);
}

int CDvrControlModule::ImportFileEx(CDvrDevice& device, const char* path, int value)
{
    return Import(device, path, {kTransferImportEx, value}, kLargestImportEx, kImportExWaitMs);
}

int CDvrControlModule::ExportFile(CDvrDevice& device, const char* path)
{
    return Export(device, path, {kTransferExport}, KXFileKind::Configuration, kTransferWaitMs);
}

int CDvrControlModule::ExportFileEx(CDvrDevice& device, const char* path, int value)
{
    return Export(device, path, {kTransferExportEx, value}, KXFileKind::Certificate, kExportExWaitMs);
}

int CDvrControlModule::Import(CDvrDevice& device, const char* path, TransferValues transfer, size_t largest, int waitMs)
{
    os::File file;
    if (!path || !file.Open(path, os::File::Mode::Read))
        return SDK_ERR_FILE;
    const uint64_t size = file.Size();
    if (size == 0 || size > largest)
        return SDK_ERR_FILE;
    transfer.data.resize(size_t(size));
    if (file.Read(transfer.data) != size)
        return SDK_ERR_FILE;
    file.Close();

    // Devices put no verdict into their reply.
    std::lock_guard lock(m_deviceFileLock);
    return CReplyWaiter().Ask(device, DvrChannelType::Back, {.values = std::move(transfer)}, waitMs);
}

int CDvrControlModule::Export(CDvrDevice& device, const char* path, const TransferValues& transfer, KXFileKind kind,
                              int waitMs)
{
    if (!path || !*path)
        return SDK_ERR_FILE;
    std::lock_guard lock(m_deviceFileLock);
    UnfinishedFile file(path, kind);
    if (!file.IsOpen())
        return SDK_ERR_FILE;

    CReplyWaiter reply;
    if (const int result = reply.Ask(device, DvrChannelType::Back, {.values = transfer}, waitMs); result < 0)
        return result;
    const DvrPacket packet(reply.Data());
    const ByteSpan content = packet.Body();
    return !content.empty() && content.size() == packet.BodyLength() && file.Commit(content) ? SDK_OK : SDK_ERR_FILE;
}

} // namespace GX_LIB
