// The lists of recordings that the page hands over for playing and downloading: URLs with commas between them.
#pragma once

#include "KXMedia/KXFileDesc.h"

#include <string_view>

class PageFileList {
public:
    PageFileList() = default;
    // In the order of their start times, unless another order is asked for.
    explicit PageFileList(std::string_view commaSeparated, int order = CKXFileDescList::kAscending);

    // A URL without a descriptor gives a file without times.
    void Add(std::string_view url);

    CKXFileDescList& Files() { return m_files; }
    const CKXFileDescList& Files() const { return m_files; }
    bool IsEmpty() const { return m_files.GetCount() == 0; }
    // Of the item that the page gave last.
    const std::string& LastUrl() const { return m_lastUrl; }
    bool LastIsPicture() const { return m_lastIsPicture; }

private:
    // Also notes it as the last item.
    std::unique_ptr<CKXFileDesc> Describe(std::string_view url);

    CKXFileDescList m_files{CKXFileDescList::kAscending};
    std::string m_lastUrl;
    bool m_lastIsPicture = false;
};
