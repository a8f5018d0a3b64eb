/*
 * Keeps at most one reader open on a list of files and decides which file it stands on. A move
 * either shifts the open reader or closes it and opens another; a walk along the list tries files
 * until one opens. The reader borrows its descriptor from the list, so it is closed before that
 * descriptor goes. The Move handed back tells the caller where playing now stands. Nothing here
 * locks.
 */
#include "KXCore/player/MRVPlaylist.h"

void MRVPlaylist::Assign(const CKXFileDescList& files)
{
    CloseReader();
    m_files.CopyFrom(files);
    if (m_mode == kPlaySingleUrl)
        m_mode = kPlayList;
}

void MRVPlaylist::Add(const CKXFileDescList& files)
{
    for (const CKXFileDesc* file : files)
        m_files.Add(std::make_unique<CKXFileDesc>(*file));
}

MRVPlaylist::Move MRVPlaylist::Remove(const CKXFileDescList& files)
{
    // The reader can vanish in the loop only when its own file is removed, so comparing before and
    // after tells whether a successor is needed.
    const bool wasPlaying = bool(m_reader);
    CKXFileDesc* playing = Playing();
    for (const CKXFileDesc* unwanted : files) {
        // A descriptor that is deleted leaves its list.
        const std::unique_ptr<CKXFileDesc> file(Find(*unwanted));
        if (file && file.get() == playing) {
            CloseReader();
            // Steps on while the descriptor still exists, as it is deleted at the end of this
            // pass. A successor that is unwanted too is caught by a later pass: removing B and C
            // from A, B, C, D while B plays ends at D.
            playing = m_files.GetNext(playing);
        }
    }
    return wasPlaying && !m_reader ? OpenFirstThatPlays(PlaysOn() ? playing : nullptr, true, false) : Move{};
}

void MRVPlaylist::Clear()
{
    CloseReader();
    m_files.RemoveAll();
}

void MRVPlaylist::SetSpeed(int speed)
{
    m_speed = speed;
    if (m_reader)
        m_reader->SetSpeed(m_direction, speed);
}

MRVPlaylist::Move MRVPlaylist::Seek(CKXTime time, bool force)
{
    if (!m_files.GetHead())
        return {};
    if (!time.IsSet())
        time = IsForward() ? m_files.GetHead()->m_start : m_files.GetTail()->m_end;

    // When the seek fails in a single-file mode, the reader stays open and kStayed is returned.
    // Without a reader the list is searched in every mode.
    if (m_reader && MoveReader(time, force) == kOk)
        return {Move::kWithinFile, time};
    return m_reader && !PlaysOn() ? Move{} : SeekInList(time);
}

MRVPlaylist::Move MRVPlaylist::SeekInList(const CKXTime& time)
{
    CloseReader();
    const uint32_t target = time.GetPacked();
    Move move{Move::kToEnd};
    for (CKXFileDesc* file = m_files.GetHead(); file && !m_reader; file = m_files.GetNext(file)) {
        const uint32_t start = file->m_start.GetPacked();
        const uint32_t end = file->m_end.GetPacked();
        // The end that counts depends on the direction, so a shared border belongs to one file.
        // With files 10:00-11:00 and 11:00-12:00, a target of 11:00 opens the second forward and
        // the first backward.
        if (IsForward() ? start <= target && target < end : start < target && target <= end)
            move = OpenReader(*file, time);
        else if ((IsForward() ? start : end) >= target)
            move = OpenReader(*file, file->m_start);
    }
    return move;
}

MRVPlaylist::Move MRVPlaylist::Switch(const CKXFileDesc& wanted)
{
    if (Playing() && Playing()->IsSameUri(wanted) && MoveReader(Playing()->m_start, true) == kOk)
        return {Move::kToFile, Playing()->m_start};

    CKXFileDesc* file = Find(wanted);
    if (!file)
        return {};
    return PlaysOn() ? OpenFirstThatPlays(file, true, !IsForward())
                     : OpenReader(*file, IsForward() ? file->m_start : file->m_end);
}

MRVPlaylist::Move MRVPlaylist::Skip(bool forward)
{
    CKXFileDesc* file = Neighbour(Playing(), forward);
    if (!file && m_mode == kPlayRepeatList)
        file = forward ? m_files.GetHead() : m_files.GetTail();
    return file ? OpenFirstThatPlays(file, forward, false) : Move{};
}

MRVPlaylist::Move MRVPlaylist::Advance()
{
    // Found while the reader is still open, since Playing() depends on it. A null result makes the
    // walk close the reader and give kToEnd with kOk.
    CKXFileDesc* next = m_mode == kPlayOneFile ? nullptr : Neighbour(Playing(), IsForward());
    // Nothing is repeated backward.
    if (IsForward() && m_mode == kPlayRepeatFile)
        next = Playing();
    else if (IsForward() && m_mode == kPlayRepeatList && !next)
        next = m_files.GetHead();
    return OpenFirstThatPlays(next, IsForward(), !IsForward());
}

CKXFileDesc* MRVPlaylist::Neighbour(const CKXFileDesc* file, bool following) const
{
    return following ? m_files.GetNext(file) : m_files.GetPrev(file);
}

CKXFileDesc* MRVPlaylist::Find(const CKXFileDesc& like) const
{
    const auto found =
        std::find_if(m_files.begin(), m_files.end(), [&](const CKXFileDesc* file) { return file->IsSameUri(like); });
    return found != m_files.end() ? *found : nullptr;
}

int MRVPlaylist::MoveReader(const CKXTime& time, bool force)
{
    m_reader->SetDirection(m_direction, m_speed);
    return m_reader->SeekTime(time, force);
}

MRVPlaylist::Move MRVPlaylist::OpenReader(CKXFileDesc& file, const CKXTime& time)
{
    // The old one goes first, as a device may allow only one.
    CloseReader();
    m_reader = m_newReader();
    m_reader->OpenFile(&file);
    m_reader->Start();
    const int result = MoveReader(time, false);
    if (result == kOk)
        return {Move::kToFile, time};

    CloseReader();
    return {.outcome = Move::kToEnd, .error = result};
}

MRVPlaylist::Move MRVPlaylist::OpenFirstThatPlays(CKXFileDesc* file, bool walkForward, bool fromEnd)
{
    CloseReader();
    Move move{Move::kToEnd};
    // The walk does not wrap round, so it ends even when no file opens.
    for (; file && !m_reader; file = Neighbour(file, walkForward))
        move = OpenReader(*file, fromEnd ? file->m_end : file->m_start);
    return move;
}
