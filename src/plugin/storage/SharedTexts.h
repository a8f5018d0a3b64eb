#pragma once

#include "plugin/storage/LocalFiles.h"
#include "plugin/storage/PageSite.h"

#include <map>
#include <optional>

// Texts in named shared memory, by site and port number, for the pages of the site in all processes of the user's
// logon. Another site's pages see none of them.
// A text lives until every object that has set it is cleared.
class SharedTexts {
public:
    // False, with the earlier text left as it was, when the block cannot be had or is too small.
    bool Set(const PageSite& site, int port, const std::wstring& text);
    static std::optional<std::wstring> Get(const PageSite& site, int port);
    void Clear() { m_blocks.clear(); }

private:
    std::map<std::pair<PageSite, int>, FileHandle> m_blocks;
};
