// Takes a local file reader through all that it offers, on a file of the fuzzer's bytes.
#pragma once

#include "KXMedia/KXFileDesc.h"
#include "KXRecord/reader/LocalFileR.h"
#include "kxbase/KXUrl.h"

#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>

inline void ExerciseReader(IKXLocalFileR& reader, ByteSpan content)
{
    static const int memoryFile = memfd_create("recording", 0);
    const std::string path = "/proc/self/fd/" + std::to_string(memoryFile);
    // Shorter files are refused unread.
    std::string bytes(AsText(content));
    bytes.resize(std::max<size_t>(bytes.size(), 1025));
    if (!os::WriteWholeFile(path, bytes))
        std::abort();

    CKXFileDesc file;
    file.m_uri = "filer://local/type=rec&filename=" + path;
    reader.DescribeFile(file);

    // The first event comes after the index, and the reader is then held where it is.
    struct Listener {
        IKXLocalFileR& reader;
        CKXEvent heard{false};

        void OnEvent(void*, KXEvent, void*, intptr_t)
        {
            reader.Pause();
            heard.Set();
        }
    } listener{reader};
    reader.Connect(&listener, KXCallback<&Listener::OnEvent>);
    if (reader.Open(CKXUrl(file.m_uri)) != kOk)
        std::abort();
    listener.heard.Wait();

    KXPtr<CPacket> packet;
    while (reader.ReadAnyPacket(packet) == kOk) {
        if (packet->GetCapacity() > bytes.size() + 2048)
            std::abort();
    }
    reader.Seek(file.m_end);
    reader.ReadAnyPacket(packet);
    reader.SeekIndex(2);
    while (reader.ReadPacket(packet) == kOk) {
    }
    reader.SeekRatio(0.5f);
    reader.ReadAnyPacket(packet);
    reader.Close();
}
