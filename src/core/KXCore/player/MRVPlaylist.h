#pragma once

#include "KXCore/player/PlayerState.h"
#include "KXCore/source/MRVFileReader.h"
#include "KXMedia/KXFileDesc.h"

#include <functional>

// The files of a file player, the reader on the one that plays, and the ways of getting from one to another.
// The player locks it.
class MRVPlaylist {
public:
    // What came of an attempt to move.
    struct Move {
        enum Outcome {
            kStayed,     // nothing has changed
            kWithinFile, // to `time`
            kToFile,     // to `time`, in a file that starts anew
            kToEnd,      // no file plays; `error` is that of the last one tried
        };

        Outcome outcome = kStayed;
        CKXTime time = CKXTime::FromPacked(0);
        int error = kOk;
    };

    // The function makes a reader that has its keys and its subscriber.
    explicit MRVPlaylist(std::function<KXPtr<IMRVFileReader>()> newReader) : m_newReader(std::move(newReader)) {}

    void Assign(const CKXFileDescList& files);
    void Add(const CKXFileDescList& files);
    // Files are told by their URI. When the playing one goes, the next takes over.
    Move Remove(const CKXFileDescList& files);
    void Clear();
    const CKXFileDescList& Files() const { return m_files; }

    // Null while no file plays.
    const KXPtr<IMRVFileReader>& Reader() const { return m_reader; }
    void CloseReader() { m_reader.Reset(); }

    int Mode() const { return m_mode; }
    void SetMode(int mode) { m_mode = mode; }
    int Speed() const { return m_speed; }
    void SetSpeed(int speed);
    bool IsForward() const { return m_direction != kPlayBackward; }
    // The reader learns of it with the next move.
    void SetDirection(int direction) { m_direction = direction; }

    // To the file that holds the time, or else to the first one after it. An unset time is the beginning.
    Move Seek(CKXTime time, bool force);
    Move Switch(const CKXFileDesc& wanted);
    // To the start of the following or the previous file, whatever the direction.
    Move Skip(bool forward);
    // From a file that is over to what the mode says.
    Move Advance();

private:
    // Whether a file that fails is passed over.
    bool PlaysOn() const { return m_mode != kPlayOneFile && m_mode != kPlayRepeatFile; }
    CKXFileDesc* Playing() const { return m_reader ? m_reader->GetFileDesc() : nullptr; }
    CKXFileDesc* Neighbour(const CKXFileDesc* file, bool following) const;
    CKXFileDesc* Find(const CKXFileDesc& like) const;

    int MoveReader(const CKXTime& time, bool force);
    Move OpenReader(CKXFileDesc& file, const CKXTime& time);
    Move OpenFirstThatPlays(CKXFileDesc* file, bool walkForward, bool fromEnd);
    Move SeekInList(const CKXTime& time);

    const std::function<KXPtr<IMRVFileReader>()> m_newReader;
    CKXFileDescList m_files{CKXFileDescList::kAscending};
    KXPtr<IMRVFileReader> m_reader; // borrows one of the files
    int m_mode = kPlayList;
    int m_speed = 1;
    int m_direction = kPlayForward;
};
