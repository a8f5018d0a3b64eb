#include "KXRecord/writer/JpgFileW.h"

#include "KXMedia/KXLocalFile.h"

int IKXJPGFileW::Open(const char* path, uint32_t, uint32_t, KXNaming)
{
    if (!path)
        return kBadArgument;
    Close();
    const std::string name = m_unfinishedNames ? path + std::string(kUnfinishedSuffix) : path;
    const int result = KX_CreateFile(m_file, name, KXFileKind::Picture);
    m_written = result == kOk ? KX_WrittenPath(m_file, name) : "";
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
    const int result = KX_CloseFile(m_file);
    if (result == kOk && m_unfinishedNames && KX_GiveFinishedName(m_written, KXFileKind::Picture).empty())
        return kFailed;
    return result;
}

int IKXJPGFileW::SetUnfinishedNames(bool unfinished)
{
    m_unfinishedNames = unfinished;
    return kOk;
}

int IKXJPGFileW::CloseUnfinished(bool keep)
{
    if (!keep)
        m_file.Discard();
    return KX_CloseFile(m_file);
}
