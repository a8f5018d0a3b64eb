#include "plugin/storage/SharedTexts.h"

#include "kxbase/KXLog.h"

namespace {

// A block keeps its first size, and later texts may be longer.
constexpr size_t kSmallestBlock = 64 * 1024;

std::wstring BlockName(const PageSite& site, int port)
{
    return L"Global_SubChannels_" + std::to_wstring(port) + L'_' + site.FolderName();
}

class MappedText {
public:
    explicit MappedText(const FileHandle& block)
        : m_text(block ? static_cast<wchar_t*>(MapViewOfFile(block.get(), FILE_MAP_ALL_ACCESS, 0, 0, 0)) : nullptr,
                 &UnmapViewOfFile)
    {
    }

    wchar_t* Data() const { return m_text.get(); }
    int AddressForLog() const { return int(reinterpret_cast<intptr_t>(Data())); }

    // In characters; 0 when nothing is mapped. Another process may have chosen the size.
    size_t Capacity() const
    {
        MEMORY_BASIC_INFORMATION region{};
        return m_text && VirtualQuery(Data(), &region, sizeof(region)) ? region.RegionSize / sizeof(wchar_t) : 0;
    }

private:
    std::unique_ptr<wchar_t, decltype(&UnmapViewOfFile)> m_text;
};

} // namespace

bool SharedTexts::Set(const PageSite& site, int port, const std::wstring& text)
{
    const size_t size = (text.size() + 1) * sizeof(wchar_t);
    FileHandle block(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                        DWORD(std::max(size, kSmallestBlock)), BlockName(site, port).c_str()));
    const MappedText view(block);
    if (view.Capacity() <= text.size())
        return false;
    std::copy_n(text.c_str(), text.size() + 1, view.Data());
    m_blocks[{site, port}] = std::move(block);
    KX_Log("==================================SetSubChannels-%d-Success,pBuf:%d", port, view.AddressForLog());
    return true;
}

std::optional<std::wstring> SharedTexts::Get(const PageSite& site, int port)
{
    const FileHandle block(OpenFileMappingW(FILE_MAP_ALL_ACCESS, FALSE, BlockName(site, port).c_str()));
    const MappedText view(block);
    if (!view.Data())
        return std::nullopt;
    KX_Log("==================================GetSubChannels-%d-Success,pBuf:%d", port, view.AddressForLog());
    return std::wstring(view.Data(), wcsnlen(view.Data(), view.Capacity()));
}
