#include "KXMedia/KXLocalFile.h"

#include "kxbase/ByteWriter.h"
#include "kxbase/KXText.h"

namespace {

constexpr uint64_t kLeastFreeBytes = 300 << 20;

int WriteError()
{
    return os::FailedForLackOfSpace() ? kDiskFull : kWriteFailed;
}

// Empty when the payload holds fewer pixels than the header says.
std::vector<uint8_t> MakeBitmapFile(const CPacket& picture)
{
    constexpr uint32_t kInfoSize = 40;
    constexpr uint32_t kPixelsAt = 14 + kInfoSize;
    const uint32_t width = uint32_t(picture.GetWidth());
    const uint32_t height = uint32_t(picture.GetHeight());
    const uint32_t rowSize = width * 3;
    const uint32_t padding = (4 - rowSize % 4) % 4;
    if (uint64_t(rowSize) * height > picture.Payload().size())
        return {};

    ByteWriter out;
    out.Text("BM").U32(kPixelsAt + (rowSize + padding) * height).U32(0).U32(kPixelsAt);
    out.U32(kInfoSize).U32(width).U32(height).U16(1).U16(24).Seek(kPixelsAt);
    for (uint32_t row = height; row > 0; --row)
        out.Bytes(picture.Payload().subspan(size_t(row - 1) * rowSize, rowSize)).Zeros(padding);
    return out.Take();
}

// A folder of the path may have been turned into a link since the check, so what was opened is asked again; a file
// that is not where it was checked goes again.
bool IsWhereItWasChecked(os::File& file, const std::string& checked, KXFileKind kind)
{
    const std::string opened = file.FinalPath();
    if (opened.empty() || opened == checked || KX_MayWrite(opened, kind))
        return true;
    file.Close();
    os::RemoveFile(opened);
    return false;
}

int WriteNewFile(const std::string& path, ByteSpan content)
{
    os::File file;
    if (!file.Open(path, os::File::Mode::Create))
        return kFailed;
    if (!IsWhereItWasChecked(file, path, KXFileKind::Picture))
        return kBadArgument;
    const int written = KX_WriteFile(file, content);
    const int closed = KX_CloseFile(file);
    const int result = written != kOk ? written : closed;
    if (result != kOk)
        os::RemoveFile(path);
    return result;
}

} // namespace

int KX_MakeDirs(std::string_view path)
{
    path = KX_TrimLeft(path);
    if (path.empty())
        return kBadArgument;
    const std::string folder = os::FolderOf(path);
    return folder.empty() || os::MakeFolders(folder) ? kOk : kFolderNotCreated;
}

int KX_CheckFreeSpace(std::string_view path)
{
    const std::string folder = os::FolderOf(KX_TrimLeft(path));
    if (folder.empty())
        return kBadArgument;
    // A volume that cannot be asked is given the benefit of the doubt.
    return os::FreeSpace(folder).value_or(kLeastFreeBytes) < kLeastFreeBytes ? kDiskFull : kOk;
}

bool KX_FileExists(std::string_view path)
{
    return os::FileExists(std::string(KX_TrimLeft(path)));
}

int KX_CreateFile(os::File& file, std::string_view path, KXFileKind kind)
{
    const std::optional<std::string> checked = KX_CheckedWritePath(std::string(KX_TrimLeft(path)), kind);
    if (!checked)
        return kBadArgument;
    if (const int result = KX_CheckFreeSpace(*checked); result != kOk)
        return result;
    if (const int result = KX_MakeDirs(*checked); result != kOk)
        return result;
    if (!file.Open(*checked, os::File::Mode::Create))
        return kFileNotOpened;
    return IsWhereItWasChecked(file, *checked, kind) ? kOk : kBadArgument;
}

int KX_WriteFile(os::File& file, ByteSpan bytes)
{
    return file.Write(bytes) ? kOk : WriteError();
}

int KX_CloseFile(os::File& file)
{
    return file.Close() ? kOk : WriteError();
}

int KX_WritePictureFile(const char* path, const CPacket* picture)
{
    const std::optional<std::string> checked =
        path && picture ? KX_CheckedWritePath(path, KXFileKind::Picture) : std::nullopt;
    if (!checked)
        return kBadArgument;
    if (picture->GetMediaType() == kCodecJpeg)
        return WriteNewFile(*checked, picture->Payload());
    if (picture->GetMediaType() != kPictureFileRgb24)
        return kNotSupported;
    const std::vector<uint8_t> bitmap = MakeBitmapFile(*picture);
    return bitmap.empty() ? kBadArgument : WriteNewFile(*checked, bitmap);
}
