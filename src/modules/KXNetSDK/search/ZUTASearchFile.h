#pragma once

#include "KXMedia/KXFileDesc.h"
#include "KXNetSDK/search/ZUTASearch.h"

#include <set>

// Lists the recordings or stored pictures of the wanted channels, one channel after the other. Each result's URL plays
// the file. After a query has failed, the next call asks for the same page again.
class IZUTASearchFile final : public IZUTASearch {
public:
    explicit IZUTASearchFile(ZUTAManagerPtr manager);

    int Open(const char* url, const IKXFSSearchParam& conditions, const char* encryptKey,
             const char* decryptKey) override;
    int SearchFile(CKXFileDescList* files, int maximum) override;

private:
    int FetchPage() override;
    void DropResults() override { m_results.RemoveAll(); }
    void AddResult(const DvrRecordFileInfo& record);
    void BeginChannel(std::optional<int> channel);

    std::string m_url;
    IKXFSSearchParam m_conditions;
    int m_channel = -1;
    // A file that reaches into the span of the next page is listed there again.
    std::set<std::string> m_seenInChannel;
    CKXFileDescList m_results{CKXFileDescList::kAscending};
};
