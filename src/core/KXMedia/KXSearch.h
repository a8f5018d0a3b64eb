// Searching a device for recordings, stored pictures and alarm events.
#pragma once

#include "kxbase/KXBitSet.h"
#include "kxbase/KXInterface.h"
#include "kxbase/KXTime.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

class CKXFileDescList;
class IKXEventList;

// The masks of 64 channels. A channel is wanted when either mask has its bit.
struct KXChannelMasks {
    std::array<uint32_t, 2> a{};
    std::array<uint32_t, 2> b{};
    std::array<uint32_t, 2> further{};
};

// What is asked for one page of files. Times are packed.
struct KXFileRequest {
    std::array<uint32_t, 2> maskA{};
    std::array<uint32_t, 2> maskB{};
    uint32_t start = 0;
    uint32_t end = 0;
    uint16_t fileType = 0;
    std::array<int32_t, 2> unlimited{-1, -1};
    int32_t kind = 0;
};

// And for one page of events.
struct KXEventRequest {
    KXChannelMasks masks;
    uint32_t start = 0;
    uint32_t end = 0;
    uint32_t eventValue = 0;
    std::array<uint16_t, 3> options{2, 0xFFFF, 0xFFFF};
    std::array<KXBitSet, 3> types;
};

// The conditions of a file search.
class IKXFSSearchParam : public CKXObject {
public:
    enum Kind { kFiles = 1, kEvents = 6 };
    enum FileType : uint16_t { kPictures = 9, kAllRecordings = 255 };
    static constexpr int kChannelCount = 128;

    virtual int GetFileRequest(KXFileRequest* request) const;
    virtual int GetEventRequest(KXEventRequest* /*request*/) const { return kFileNotOpened; }
    void CopyFrom(const IKXFSSearchParam& other) { *this = other; }

    // The first wanted channel that is not below `first`. Channels count from 0.
    std::optional<int> FindChannel(int first) const;
    bool HasValidSpan() const { return start.IsSet() && end.IsSet() && start.GetPacked() <= end.GetPacked(); }

    int kind = kFiles;
    CKXTime start = CKXTime::FromPacked(0);
    CKXTime end = CKXTime::FromPacked(0);
    std::array<KXChannelMasks, 2> masks;
    uint16_t fileType = kAllRecordings;
    // The caller's own; no search reads them.
    std::vector<std::string> texts;
};

// The conditions of an event search: beside the others, three sets of 128 event types.
class IFSSearchEvtParam final : public IKXFSSearchParam {
public:
    IFSSearchEvtParam();

    int GetEventRequest(KXEventRequest* request) const override;
    void CopyFrom(const IFSSearchEvtParam& other) { *this = other; }

    void SetTypes(const KXBitSet& types) { m_types[0] = types; }
    const KXBitSet* GetTypes() const { return &m_types[0]; }
    // Index 0 and 1 name the two further sets; any other gives kBadArgument or null.
    int SetTypesAt(size_t index, const KXBitSet& types);
    const KXBitSet* GetTypesAt(size_t index) const;
    void SetEventValue(uint16_t value) { m_eventValue = value; }
    uint16_t GetEventValue() const { return m_eventValue; }

private:
    std::array<KXBitSet, 3> m_types;
    uint16_t m_eventValue = 0;
};

// Made as "IKXFSSearchFileAV" or "IKXFSSearchEvent". One thread at a time uses it, and its calls wait for the device.
class IKXFSSearch : public IKXInterface {
public:
    const char* GetName() const override { return "IKXFSSearchFileAV"; }

    virtual int Open(const char* url, const IKXFSSearchParam& conditions, const char* encryptKey,
                     const char* decryptKey) = 0;
    virtual int Close() = 0;
    // These add the next results to the list: at most `maximum`, or all for 0. kNoMoreResults when none was left.
    virtual int SearchEvent(IKXEventList* /*events*/, int /*maximum*/) { return kNotSupported; }
    virtual int SearchFile(CKXFileDescList* /*files*/, int /*maximum*/) { return kNotSupported; }
};
