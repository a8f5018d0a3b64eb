// Finding records in a ".kvr" file, which may have garbage anywhere and be cut off anywhere.
#pragma once

#include "KXRecord/format/KvrHeader.h"
#include "KXRecord/reader/FileWindow.h"

#include <functional>

using KvrFilter = std::function<bool(const KvrHeader&)>;

// The first header at or after the offset and before the limit that the filter accepts; the offset moves to it.
// Without one, the offset is where the search would go on if the file grew.
std::optional<KvrHeader> FindFrameStart(CFileWindow& file, uint64_t& offset, uint64_t limit, const KvrFilter& accepts);

// The first or last header that the filter accepts, within that many bytes of the file's start or end.
std::optional<KvrHeader> FindFirstHeader(CFileWindow& file, uint64_t within, const KvrFilter& accepts);
std::optional<KvrHeader> FindLastHeader(CFileWindow& file, uint64_t within, const KvrFilter& accepts);
