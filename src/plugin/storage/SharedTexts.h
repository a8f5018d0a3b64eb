#pragma once

#include "plugin/storage/LocalFiles.h"

#include <map>
#include <optional>

// Texts in named shared memory, by port number, for the pages of all processes of the user's logon.
// A text lives until every object that has set it is cleared.
class SharedTexts {
public:
    // False, with the earlier text left as it was, when the block cannot be had or is too small.
    bool Set(int port, const std::wstring& text);
    static std::optional<std::wstring> Get(int port);
    void Clear() { m_blocks.clear(); }

private:
    std::map<int, FileHandle> m_blocks;
};
