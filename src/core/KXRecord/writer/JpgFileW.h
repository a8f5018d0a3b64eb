#pragma once

#include "KXMedia/KXStreamFileW.h"
#include "os/File.h"

// Stores payloads as they are: one packet makes one picture file.
class IKXJPGFileW final : public IKXStreamFileW {
public:
    const char* GetType() const override { return "jpg"; }

    int Open(const char* path, uint32_t, uint32_t, KXNaming) override;
    int Write(const CPacket* packet) override;
    int Close() override;
    int SetUnfinishedNames(bool unfinished) override;
    int CloseUnfinished(bool keep) override;

private:
    void EmitClosed(const std::string& path, int result);

    os::File m_file;
    bool m_unfinishedNames = false;
    // Where the open file was written.
    std::string m_written;
    CKXTime m_openTime;
};
