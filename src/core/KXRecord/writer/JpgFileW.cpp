/*
 * Stores packet payloads in a picture file and reports its end in an event. Open first ends a file
 * still open. Close gives the finished name if unfinished names are on, while CloseUnfinished
 * leaves the name alone; both do nothing without an open file.
 */
#include "KXRecord/writer/JpgFileW.h"

#include "KXMedia/KXLocalFile.h"
#include "KXMedia/KXMsg.h"

int IKXJPGFileW::Open(const char* path, uint32_t, uint32_t, KXNaming)
{
    if (!path)
        return kBadArgument;
    // Must come before m_written and m_openTime change, since the event for the previous file
    // carries both.
    Close();
    const std::string name = m_unfinishedNames ? path + std::string(kUnfinishedSuffix) : path;
    const int result = KX_CreateFile(m_file, name, KXFileKind::Picture);
    m_written = result == kOk ? KX_WrittenPath(m_file, name) : "";
    m_openTime.SetNowLocal();
    return result;
}

int IKXJPGFileW::Write(const CPacket* packet)
{
    if (!m_file.IsOpen())
        return kWrongState;
    return packet ? KX_WriteFile(m_file, packet->Payload()) : kBadArgument;
}

int IKXJPGFileW::Close()
{
    if (!m_file.IsOpen())
        return kOk;
    int result = KX_CloseFile(m_file);
    std::string named = m_written;
    // Only a file that closed well is renamed. An empty name means the renaming failed, so the
    // event gives the path before it, with kFailed.
    if (result == kOk && m_unfinishedNames) {
        // It may have had to take a free name beside a file that is not the writer's.
        named = KX_GiveFinishedName(m_written, KXFileKind::Picture);
        if (named.empty()) {
            named = m_written;
            result = kFailed;
        }
    }
    EmitClosed(named, result);
    return result;
}

int IKXJPGFileW::SetUnfinishedNames(bool unfinished)
{
    m_unfinishedNames = unfinished;
    return kOk;
}

int IKXJPGFileW::CloseUnfinished(bool keep)
{
    if (!m_file.IsOpen())
        return kOk;
    if (!keep)
        m_file.Discard();
    const int result = KX_CloseFile(m_file);
    EmitClosed(m_written, result);
    return result;
}

void IKXJPGFileW::EmitClosed(const std::string& path, int result)
{
    CKXMsg message(result);
    message.SetFlag(kBitRecordingEnded);
    message.SetText(path.c_str());
    message.SetExtra(&m_openTime);
    Emit(KXEvent::RecordFileClosed, &message);
}
