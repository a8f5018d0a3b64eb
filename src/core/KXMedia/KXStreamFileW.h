#pragma once

#include "KXMedia/KXModule.h"
#include "kxbase/KXPacket.h"

// How the parts after a recording's first are named.
enum class KXNaming {
    ByTime = 0,   // the name's time stamp is renewed
    None = 1,     // one file: a change of format does not split, and a split that is due fails
    Numbered = 2, // "_2", "_3", ...
};

// A writer of local files, made for a "filew" URL. It has no lock: its owner calls it from one thread at a time.
// For each file that it closes it emits KXEvent::RecordFileClosed on the caller's thread, with a CKXMsg: one of the
// flag bits below, the result as value, the path as text, and as extra the local CKXTime at which it was opened.
class IKXStreamFileW : public IKXEmitter {
public:
    static constexpr char kName[] = "IKXStreamFileW";
    static constexpr int kBitRecordingEnded = 0;
    static constexpr int kBitPartFollows = 2;

    const char* GetName() const override { return kName; }

    // A split size or time of 0 means none; a size overrides a time. Fails with kDiskFull, kFolderNotCreated or
    // kFileNotOpened.
    virtual int Open(const char* path, uint32_t splitMegabytes = 0, uint32_t splitSeconds = 0,
                     KXNaming naming = KXNaming::ByTime) = 0;
    // Drops what comes before the first key frame. After kDiskFull or kWriteFailed the file is still open, and whole
    // up to the frame before.
    virtual int Write(const CPacket* packet) = 0;
    virtual int Close() = 0;
    // Later parts take the first one's name with "_1", "_2", ..., whatever the naming.
    virtual int SetNumberedNames(bool /*numbered*/) { return kOk; }
    // From the next Open on, each file is written as PATH.part and takes its name only when it is closed whole: the
    // name itself, or a free one beside it ("_2", "_3", ...) when a file that the writer may not replace has that.
    // The event of a closed file gives the name that it took.
    virtual int SetUnfinishedNames(bool /*unfinished*/) { return kNotSupported; }
    // Closes the file as it stands, under its unfinished name, or removes it when it is not to be kept.
    virtual int CloseUnfinished(bool /*keep*/) { return Close(); }
};
