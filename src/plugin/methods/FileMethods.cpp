#include "plugin/methods/FileMethods.h"

#include "KXMedia/KXLocalFile.h"
#include "kxbase/KXBase64.h"
#include "kxbase/KXString.h"
#include "plugin/storage/WriteCheck.h"
#include "plugin/text/TableText.h"

namespace {

constexpr wchar_t kByteOrderMark = 0xFEFF;
constexpr size_t kTextBlockSize = 4096;
constexpr size_t kShortestPicturePath = 7;

// A zero character ends the text of its block only.
std::wstring ReadTextFile(const FileHandle& file)
{
    std::wstring text;
    std::string bytes;
    do {
        bytes = ReadUpTo(file, kTextBlockSize);
        wchar_t block[kTextBlockSize / sizeof(wchar_t) + 1]{};
        bytes.copy(reinterpret_cast<char*>(block), bytes.size());
        text += block;
    } while (bytes.size() == kTextBlockSize);
    return text;
}

FileHandle OpenForReadingAlone(const std::optional<std::wstring>& path)
{
    return path ? OpenFileHandle(*path, GENERIC_READ, 0, OPEN_EXISTING) : nullptr;
}

} // namespace

bool FileMethods::WriteTextFile(const std::wstring& path, const std::wstring& text) const
{
    // A text goes only into a folder that is there.
    const std::wstring marked = kByteOrderMark + text;
    return KXDirectoryExists(KXGetDirectoryPart(path)) &&
           WriteAll(m_siteFiles.CreateForWriting(path, KXFileKind::Text),
                    {reinterpret_cast<const char*>(marked.data()), marked.size() * sizeof(wchar_t)});
}

bool FileMethods::WritePictureFile(const std::string& path, const std::string& base64) const
{
    const std::wstring widePath = os::AnsiToWide(path);
    std::vector<uint8_t> picture;
    KX_Base64Decode(picture, base64);
    return widePath.find(L'\\') != widePath.npos &&
           WriteAll(m_siteFiles.CreateForWriting(widePath, KXFileKind::Picture),
                    {reinterpret_cast<const char*>(picture.data()), picture.size()});
}

STDMETHODIMP FileMethods::IWriteFile(BSTR path, BSTR content)
{
    return Guard([&] { WriteTextFile(Wide(path), Wide(content)); });
}

STDMETHODIMP FileMethods::IWriteExcel(BSTR path, LONG, BSTR info)
{
    return Guard([&] { return WriteTextFile(Wide(path), FormatTable(Wide(info))) ? S_OK : S_FALSE; });
}

STDMETHODIMP FileMethods::IWriteExcelEx(BSTR fileName, BSTR content, LONG* result)
{
    const HRESULT answered = Answer(result, [&] { return WriteTextFile(Wide(fileName), Wide(content)); });
    return answered == S_OK && !*result ? S_FALSE : answered;
}

STDMETHODIMP FileMethods::IGetFileText(BSTR filePath, BSTR* text)
{
    return Answer(text, [&] {
        const FileHandle file = OpenForReadingAlone(m_siteFiles.Check(Wide(filePath), ReadPurpose::Text));
        return file ? std::optional(ReadTextFile(file)) : std::nullopt;
    });
}

STDMETHODIMP FileMethods::IGetFileSize(BSTR filePath, LONG* size)
{
    return Answer(size, [&] {
        const auto readable = m_siteFiles.Check(Wide(filePath), ReadPurpose::AnyFile);
        const FileHandle file =
            readable ? OpenFileHandle(*readable, FILE_READ_EA, FILE_SHARE_READ, OPEN_EXISTING) : nullptr;
        LARGE_INTEGER bytes{};
        return file && GetFileSizeEx(file.get(), &bytes) ? bytes.LowPart : 0;
    });
}

STDMETHODIMP FileMethods::IGetPictureSize(BSTR path, LONG* size)
{
    return Answer(size, [&] {
        const std::string picture = Ansi(path).Text();
        os::File file;
        return m_siteFiles.MayRead(picture, ReadPurpose::Picture) && file.Open(picture, os::File::Mode::Read)
                   ? LONG(file.Size())
                   : -1;
    });
}

STDMETHODIMP FileMethods::IExportPicture(BSTR pic, BSTR path, LONG, LONG* result)
{
    return path ? Answer(result, [&] { return WritePictureFile(Ansi(path).Text(), Ansi(pic).Text()); }) : S_OK;
}

STDMETHODIMP FileMethods::IPictureView(BSTR path)
{
    return Guard([&] {
        const std::wstring picture = Wide(path);
        if (picture.size() < kShortestPicturePath)
            return S_OK;
        // A picture that is not shown, whether refused or because the viewer did not start, is no success.
        return m_siteFiles.Check(picture, ReadPurpose::Picture) && KXShowPicture(picture) ? S_OK : S_FALSE;
    });
}

STDMETHODIMP FileMethods::IReadFileOpen(BSTR filePath, BSTR* handle)
{
    return Answer(handle, [&] {
        const std::wstring path = Wide(filePath);
        OutputDebugStringW(path.c_str());
        FileHandle file = OpenForReadingAlone(m_siteFiles.Check(path, ReadPurpose::AnyFile));
        if (!file)
            return std::string();
        const std::string name = KX_Format("%x", unsigned(reinterpret_cast<uintptr_t>(file.get())));
        m_readFiles[name] = std::move(file);
        return name;
    });
}

STDMETHODIMP FileMethods::IReadFileRead(BSTR handle, LONG readSize, BSTR* data)
{
    bool known = false;
    const HRESULT answered = Answer(data, [&] {
        const auto file = m_readFiles.find(Ansi(handle).Text());
        known = file != m_readFiles.end();
        const std::string bytes = known && readSize > 0 ? ReadUpTo(file->second, size_t(readSize)) : std::string();
        std::string base64;
        KX_Base64Encode(base64, bytes.data(), bytes.size());
        return base64;
    });
    return answered == S_OK && !known ? S_FALSE : answered;
}

STDMETHODIMP FileMethods::IReadFileClose(BSTR handle)
{
    return Guard([&] { return m_readFiles.erase(Ansi(handle).Text()) ? S_OK : S_FALSE; });
}
