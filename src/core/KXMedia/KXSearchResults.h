// What searches on a device find. The records also travel as bytes, to and from the page, so their layouts are fixed.
#pragma once

#include "kxbase/ByteReader.h"
#include "kxbase/KXObject.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <list>
#include <optional>

struct KXFILEAVINFO {
    uint16_t idf;
    uint8_t stream;
    uint8_t idc; // the channel, from 0
    uint16_t idb;
    uint8_t idp;
    uint8_t idd;
    uint8_t codecV;
    uint8_t codecA;
    uint16_t width;
    uint16_t height;
    uint16_t freq;
    uint32_t start; // packed
    uint32_t stop;
    uint16_t startMs;
    uint16_t stopMs;
    uint32_t length;
    uint16_t type;
    uint16_t flag;
    std::array<uint8_t, 36> rest;

    uint64_t SortKey() const { return start; }
};

struct KXPIC {
    uint16_t idf;
    uint8_t ids;
    uint8_t idc;
    uint16_t idb;
    uint8_t idp;
    uint8_t idd;
    uint16_t secondNumber;
    uint16_t firstNumber;
    uint16_t width;
    uint16_t height;
    uint8_t codec;
    uint8_t unused;
    uint16_t flag;
    uint16_t type;
    uint16_t milliseconds;
    uint32_t time; // packed
    uint32_t length;
    std::array<uint8_t, 12> rest;

    uint64_t SortKey() const { return uint64_t(time) << 16 | milliseconds; }
};

struct KXEVT {
    uint16_t idc;
    uint16_t ids;
    uint8_t record;
    uint8_t event;
    std::array<uint8_t, 2> source;
    uint16_t idEvt;
    uint16_t seconds;
    uint32_t trigger; // packed
    uint16_t triggerMs;
    uint16_t idFile;
    uint16_t idClus;
    uint16_t idFrame;
    uint16_t idb;
    uint8_t idp;
    uint8_t idd;

    uint64_t SortKey() const { return trigger; }
};

static_assert(sizeof(KXFILEAVINFO) == 72 && sizeof(KXPIC) == 44 && sizeof(KXEVT) == 28);
static_assert(std::endian::native == std::endian::little);

// One of the three records above; nothing when its bytes are not all there.
template <class Record>
std::optional<Record> KX_ReadSearchRecord(ByteReader& in)
{
    const ByteSpan bytes = in.Bytes(sizeof(Record));
    if (!in.Ok())
        return std::nullopt;
    Record record;
    std::memcpy(&record, bytes.data(), sizeof(record));
    return record;
}

template <class Record>
class CKXResultList : public CKXObject {
public:
    // Any other mode sorts in descending order.
    enum SortMode { kAppend = 0, kAscending = 1 };

    void SetSortMode(int mode) { m_sortMode = mode; }

    Record& Insert(const Record& record)
    {
        const auto isNotLater = [&](const Record& other) { return other.SortKey() <= record.SortKey(); };
        auto place = m_records.end();
        if (m_sortMode == kAscending)
            place = std::find_if(m_records.rbegin(), m_records.rend(), isNotLater).base();
        else if (m_sortMode != kAppend)
            place = std::find_if(m_records.begin(), m_records.end(), isNotLater);
        return *m_records.insert(place, record);
    }

    std::optional<Record> RemoveHead()
    {
        if (m_records.empty())
            return std::nullopt;
        const Record head = m_records.front();
        m_records.pop_front();
        return head;
    }

    void RemoveAll() { m_records.clear(); }
    int GetCount() const { return int(m_records.size()); }
    auto begin() const { return m_records.begin(); }
    auto end() const { return m_records.end(); }

private:
    int m_sortMode = kAscending;
    std::list<Record> m_records;
};

class IKXFileAVList : public CKXResultList<KXFILEAVINFO> {
public:
    void Dump() const;
};

class IKXFilePICList : public CKXResultList<KXPIC> {
public:
    static void DumpItem(const KXPIC& picture);
    void Dump() const;
};

class IKXEventList : public CKXResultList<KXEVT> {
public:
    void Dump() const;
};
