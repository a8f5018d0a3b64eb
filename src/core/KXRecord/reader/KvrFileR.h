#pragma once

#include "KXRecord/reader/LocalFileR.h"

class CKXKvrFileR final : public IKXLocalFileR {
public:
    const char* GetScheme() const override { return "kvr"; }

private:
    Layout ReadLayout(CFileWindow& file) override;
    std::optional<FrameIndex> BuildIndex(CFileWindow& file) const override;
    std::optional<Frame> ReadFrame(CFileWindow& file, uint64_t& position) override;
    int SeekFrame(CFileWindow& file, const IndexEntry& entry, uint64_t frame, uint64_t& end) override;
    void Describe(CFileWindow& file, CKXFileDesc& desc) override;

    // A file has headers of one generation; what looks like the other is taken for garbage.
    std::optional<bool> m_hasOldHeaders;
};
