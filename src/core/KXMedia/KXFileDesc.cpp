/*
 * Keeps recorded files in a list that owns them, sorted by start time or left as added. Each file
 * knows its list and its own node there, so unlinking it or finding its neighbours needs no
 * search. Add finds the place for a single file, while AddAll and CopyFrom append everything and
 * sort once.
 */
#include "KXMedia/KXFileDesc.h"

#include "KXMedia/KXTimeRange.h"
#include "kxbase/KXLog.h"
#include "kxbase/KXResult.h"
#include "kxbase/KXString.h"
#include "kxbase/KXUrl.h"

#include <algorithm>

CKXFileDesc::~CKXFileDesc()
{
    // A file deleted while still listed unlinks itself, so the list is not left with a dangling
    // pointer.
    if (m_list)
        m_list->Remove(this);
}

void CKXFileDesc::Dump() const
{
    CKXString text;
    text.AppendFormat("m_uri = %s\n", CKXUrl(m_uri).ForLog().c_str());
    text.AppendFormat("m_fd = %llx, m_len = %llu\n", static_cast<unsigned long long>(m_fd),
                      static_cast<unsigned long long>(m_len));
    text.AppendText("tms = ");
    m_start.Format(text);
    text.AppendText(" tme = ");
    m_end.Format(text);
    KX_Log("%s\n", text.CStr());
}

std::list<CKXFileDesc*>::iterator CKXFileDescList::PlaceFor(uint32_t packedStart)
{
    const auto staysBefore = [&](const CKXFileDesc* other) {
        const bool isEarlier = other->m_start.GetPacked() < packedStart;
        return m_order == kAsAdded || (m_order == kAscending && isEarlier) || (m_order == kDescending && !isEarlier);
    };
    // Searches from the tail for the last file that stays before the new one; base() is the place
    // just after it, or the head if there is none. Ascending, a new 20 in 10, 20, 30 passes 30 and
    // 20, stops at 10 and lands before the old 20. Descending, it would land after it.
    return std::find_if(m_files.rbegin(), m_files.rend(), staysBefore).base();
}

int CKXFileDescList::Add(CKXFileDesc* file)
{
    // A file can be in one list only; when refused, it stays with the caller.
    if (!file || file->m_list)
        return file ? kFailed : kBadArgument;
    Link(file, PlaceFor(file->m_start.GetPacked()));
    return kOk;
}

void CKXFileDescList::AddAll(std::vector<std::unique_ptr<CKXFileDesc>> files)
{
    // Link does not test for null, so empty entries have to go first.
    std::erase(files, nullptr);
    if (!m_files.empty()) {
        for (auto& file : files)
            Add(std::move(file));
        return;
    }
    // Into an empty list, adding them in turn comes to a stable sort: ascending, and an order that sorts nothing, put
    // the newest of one start first; descending puts the oldest first.
    if (m_order != kAsAdded && m_order != kDescending)
        std::reverse(files.begin(), files.end());
    // Given A and B of one start in ascending order, the list now gets B, A, and the stable sort
    // keeps that, just as adding A and then B would.
    for (auto& file : files)
        Link(file.release(), m_files.end());
    Sort();
}

void CKXFileDescList::Link(CKXFileDesc* file, std::list<CKXFileDesc*>::iterator place)
{
    // A std::list iterator stays valid while other files come and go and through sorting, so it
    // can be kept until the file is removed.
    file->m_node = m_files.insert(place, file);
    file->m_list = this;
    m_totalLength += file->m_len;
}

void CKXFileDescList::SetOrder(int order)
{
    m_order = order;
    Sort();
}

// Stable, so that files of the same start keep their places.
void CKXFileDescList::Sort()
{
    const auto startOf = [](const CKXFileDesc* file) { return file->m_start.GetPacked(); };
    if (m_order == kAscending)
        m_files.sort([&](const CKXFileDesc* a, const CKXFileDesc* b) { return startOf(a) < startOf(b); });
    else if (m_order == kDescending)
        m_files.sort([&](const CKXFileDesc* a, const CKXFileDesc* b) { return startOf(a) > startOf(b); });
}

int CKXFileDescList::Remove(CKXFileDesc* file)
{
    // Null counts as success, which lets TakeHead pass on the head of an empty list.
    if (!file || file->m_list != this)
        return file ? kFailed : kOk;
    m_files.erase(file->m_node);
    file->m_list = nullptr;
    return kOk;
}

std::unique_ptr<CKXFileDesc> CKXFileDescList::TakeHead()
{
    std::unique_ptr<CKXFileDesc> head(GetHead());
    Remove(head.get());
    return head;
}

void CKXFileDescList::RemoveAll()
{
    // Each file is unlinked when TakeHead returns it, and is deleted with the temporary pointer.
    while (TakeHead()) {
    }
    m_totalLength = 0;
}

void CKXFileDescList::CopyFrom(const CKXFileDescList& other)
{
    // Copying a list to itself would otherwise empty it before anything was read.
    if (&other == this)
        return;
    RemoveAll();
    m_order = other.m_order;
    // Adding them one by one would turn round those of the same start.
    for (const CKXFileDesc* file : other)
        Link(new CKXFileDesc(*file), m_files.end());
    Sort();
}

int CKXFileDescList::ToTimeRanges(CKXTimeRangeList* ranges) const
{
    if (!ranges)
        return kFailed;
    // Each range is a start and a length in milliseconds: 10:00:00 to 10:01:30 gives 90000.
    for (const CKXFileDesc* file : m_files)
        ranges->Add({file->m_start, CKXTime::DiffMilliseconds(file->m_end, file->m_start)});
    return kOk;
}

CKXFileDesc* CKXFileDescList::GetNext(const CKXFileDesc* file) const
{
    // The tail has to be excluded, as the iterator after it is end() and must not be dereferenced.
    return file && file->m_list == this && file != GetTail() ? *std::next(file->m_node) : nullptr;
}

CKXFileDesc* CKXFileDescList::GetPrev(const CKXFileDesc* file) const
{
    return file && file->m_list == this && file != GetHead() ? *std::prev(file->m_node) : nullptr;
}
