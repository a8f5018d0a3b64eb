#include "devicelib/services/ControlModule.h"

#include "devicelib/services/ReplyWaiter.h"
#include "os/File.h"

namespace GX_LIB {

namespace {

constexpr size_t kLargestImport = 2'097'152;
constexpr size_t kLargestImportEx = 262'144;
constexpr int kTransferWaitMs = 30'000;
constexpr int kImportExWaitMs = 20'000;
constexpr int kExportExWaitMs = 5000;

// Is written beside its target, and takes the target's place only when it is whole.
class Replacement {
public:
    explicit Replacement(const std::string& target)
        : m_target(target), m_path(target + '.' + std::to_string(os::TickMs())),
          m_exists(m_file.Open(m_path, os::File::Mode::CreateNew))
    {
    }

    ~Replacement()
    {
        m_file.Close();
        if (m_exists)
            os::RemoveFile(m_path);
    }

    bool IsOpen() const { return m_file.IsOpen(); }

    bool Commit(ByteSpan content)
    {
        const bool isInPlace = m_file.Write(content) && m_file.Close() && os::RenameFile(m_path, m_target);
        m_exists = !isInPlace;
        return isInPlace;
    }

private:
    const std::string m_target;
    const std::string m_path;
    os::File m_file;
    bool m_exists;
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
    return Export(device, path, {kTransferExport}, kTransferWaitMs);
}

int CDvrControlModule::ExportFileEx(CDvrDevice& device, const char* path, int value)
{
    return Export(device, path, {kTransferExportEx, value}, kExportExWaitMs);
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

int CDvrControlModule::Export(CDvrDevice& device, const char* path, const TransferValues& transfer, int waitMs)
{
    if (!path || !*path)
        return SDK_ERR_FILE;
    std::lock_guard lock(m_deviceFileLock);
    Replacement file(path);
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
