#pragma once

#include "KXMedia/KXFileDesc.h"
#include "KXNetSDK/search/ZUTASearch.h"

#include <deque>
#include <set>

// Lists the recordings or stored pictures of the wanted channels, one channel after the other, each in the order of
// its times. Each result's URL plays the file. After a query has failed, the next call asks for the same page again.
//
// A device pages at a size of its own, oldest or newest first, and reads the times of a query in its own clock, where
// an hour repeats at the end of summer time. So each page is asked for from an hour inside the last one, and a channel
// is done once a page brings nothing new.
class IZUTASearchFile final : public IZUTASearch {
public:
    explicit IZUTASearchFile(ZUTAManagerPtr manager);

    int Open(const char* url, const IKXFSSearchParam& conditions, const char* encryptKey,
             const char* decryptKey) override;
    int SearchFile(CKXFileDescList* files, int maximum) override;

private:
    enum class Order { Unknown, OldestFirst, NewestFirst };

    int FetchPage() override;
    void DropResults() override;
    // False for a file that the channel has listed already.
    bool AddResult(const DvrRecordFileInfo& record);
    // Narrows the part of the span that is left to what follows the page; false when nothing is left.
    bool NarrowSpan(const std::vector<DvrRecordFileInfo>& page, bool hasNewFiles);
    void BeginChannel(std::optional<int> channel);

    std::string m_url;
    IKXFSSearchParam m_conditions;
    int m_channel = -1;
    CKXTime m_spanStart = CKXTime::FromPacked(0);
    CKXTime m_spanEnd = CKXTime::FromPacked(0);
    Order m_order = Order::Unknown;
    size_t m_largestPage = 0;
    std::set<std::string> m_seenInChannel;
    // Those of a device that lists the newest first wait until their channel is done, the oldest in front.
    std::deque<std::unique_ptr<CKXFileDesc>> m_waiting;
    // In the device's order, which is that of the true times also where the clock repeats an hour.
    CKXFileDescList m_results{CKXFileDescList::kAsAdded};
};
