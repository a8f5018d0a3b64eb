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

private:
    os::File m_file;
};
