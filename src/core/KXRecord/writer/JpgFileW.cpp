#include "KXRecord/writer/JpgFileW.h"

#include "KXMedia/KXLocalFile.h"

int IKXJPGFileW::Open(const char* path, uint32_t, uint32_t, KXNaming)
{
    return path ? KX_CreateFile(m_file, path, KXFileKind::Picture) : kBadArgument;
}

int IKXJPGFileW::Write(const CPacket* packet)
{
    if (!m_file.IsOpen())
        return kWrongState;
    return packet ? KX_WriteFile(m_file, packet->Payload()) : kBadArgument;
}

int IKXJPGFileW::Close()
{
    return KX_CloseFile(m_file);
}
