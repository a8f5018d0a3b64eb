#pragma once

#include "KXMedia/KXSearchResults.h"
#include "KXNetSDK/search/ZUTASearch.h"

#include <span>

// Lists the alarm events of a span of time. Its conditions must be an IFSSearchEvtParam.
class IZUTASearchEvent final : public IZUTASearch {
public:
    // Fills the buffer with the device's 28-byte records and gives the size of the answer; nothing when it fails.
    using Query =
        std::function<std::optional<int>(SdkHandle login, const KXEventRequest&, std::span<uint8_t>, int waitMs)>;

    explicit IZUTASearchEvent(ZUTAManagerPtr manager);

    // The device protocol has no packet for this question, so the library's configuration query, which is asked unless
    // this replaces it, always fails.
    void SetQuery(Query query) { m_query = std::move(query); }

    int Open(const char* url, const IKXFSSearchParam& conditions, const char* encryptKey,
             const char* decryptKey) override;
    int SearchEvent(IKXEventList* events, int maximum) override;

private:
    int FetchPage() override;
    void DropResults() override { m_results.RemoveAll(); }
    void AddResult(ByteSpan record);

    Query m_query;
    IFSSearchEvtParam m_conditions;
    IKXEventList m_results;
};
