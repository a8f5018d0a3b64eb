#pragma once

#include "kxbase/KXTime.h"

#include <array>
#include <list>
#include <memory>
#include <string>
#include <vector>

class CKXFileDescList;
class CKXTimeRangeList;

// A recording on a device or on disk.
struct KXFileFields {
    enum Kind : uint16_t { kRecording = 1, kPicture = 2 };

    std::string m_uri;
    // Numbers of the device's own name for the file.
    uint64_t m_fd = 0;
    CKXTime m_start = CKXTime::FromPacked(0);
    CKXTime m_end = CKXTime::FromPacked(0);
    uint64_t m_len = 0;
    uint16_t m_kind = 0;
    bool m_isSubStream = false;
    int m_channel = -1;
    // Carried from a search's result to the request that plays the file.
    uint8_t m_keptByte = 0;
    uint16_t m_keptWord = 0;
    uint32_t m_flags = 0;
    // What describing a local file finds.
    int m_videoCodec = 0;
    int m_audioCodec = 0;
    int m_frameRate = 0;
    int m_width = 0;
    int m_height = 0;
    // When set, a download's local file gets this name.
    std::string m_ownName;
    std::string m_deviceName;
};

class CKXFileDesc : public CKXObject, public KXFileFields {
public:
    CKXFileDesc() = default;
    CKXFileDesc(const CKXFileDesc& other) : CKXObject(), KXFileFields(other) {}
    CKXFileDesc& operator=(const CKXFileDesc&) = delete;
    // Leaves its list.
    ~CKXFileDesc() override;

    // Null clears.
    void SetUri(const char* uri) { m_uri = uri ? uri : ""; }
    void SetStartTime(const CKXTime* time) { m_start = time ? *time : CKXTime::FromPacked(0); }
    void SetEndTime(const CKXTime* time) { m_end = time ? *time : CKXTime::FromPacked(0); }
    // Like the copy constructor, this leaves out the picture index and the place in a list.
    void CopyFrom(const CKXFileDesc& other) { static_cast<KXFileFields&>(*this) = other; }
    bool IsSameUri(const CKXFileDesc& other) const { return !m_uri.empty() && m_uri == other.m_uri; }
    void Dump() const;

    uint32_t m_pictureIndex = 0;

private:
    friend class CKXFileDescList;

    CKXFileDescList* m_list = nullptr;
    std::list<CKXFileDesc*>::iterator m_node;
};

// Owns its descriptors. It has no lock.
class CKXFileDescList : public CKXObject {
public:
    enum Order { kAsAdded = 0, kAscending = 1, kDescending = 2 };

    explicit CKXFileDescList(int order = kAsAdded) : m_order(order) {}
    ~CKXFileDescList() override { RemoveAll(); }
    CKXFileDescList(const CKXFileDescList&) = delete;
    CKXFileDescList& operator=(const CKXFileDescList&) = delete;

    // kFailed when it belongs to a list already.
    int Add(CKXFileDesc* file);
    int Add(std::unique_ptr<CKXFileDesc> file) { return Add(file.release()); }
    // As Add of each in turn, but at the cost of one sort where Add would walk the list for each.
    void AddAll(std::vector<std::unique_ptr<CKXFileDesc>> files);
    // The caller owns it again. The total length stays.
    int Remove(CKXFileDesc* file);
    std::unique_ptr<CKXFileDesc> TakeHead();
    void RemoveAll();
    // The copy has the same order as the other list, whose mode it takes.
    void CopyFrom(const CKXFileDescList& other);
    // Sorts the descriptors again, as their start times may have changed since they were added. Those of the same start
    // keep their places.
    void SetOrder(int order);
    int ToTimeRanges(CKXTimeRangeList* ranges) const;

    // Null at the end, and for a descriptor that is not in this list.
    CKXFileDesc* GetHead() const { return m_files.empty() ? nullptr : m_files.front(); }
    CKXFileDesc* GetTail() const { return m_files.empty() ? nullptr : m_files.back(); }
    CKXFileDesc* GetNext(const CKXFileDesc* file) const;
    CKXFileDesc* GetPrev(const CKXFileDesc* file) const;
    int GetCount() const { return int(m_files.size()); }
    // Of all that were added since the last RemoveAll.
    uint64_t GetTotalLength() const { return m_totalLength; }

    auto begin() const { return m_files.begin(); }
    auto end() const { return m_files.end(); }

private:
    std::list<CKXFileDesc*>::iterator PlaceFor(uint32_t packedStart);
    void Link(CKXFileDesc* file, std::list<CKXFileDesc*>::iterator place);
    void Sort();

    int m_order;
    std::list<CKXFileDesc*> m_files;
    uint64_t m_totalLength = 0;
};
