/*
 * Creates, writes, closes and names local files and reports failures as result codes. A file
 * written piece by piece goes through KX_CreateFile, KX_WriteFile and KX_CloseFile, and once it is
 * closed KX_GiveFinishedName moves it from its unfinished name to a final one. KX_WritePictureFile
 * writes a picture whole in one call. Both ways ask KX_CheckedWritePath before they touch the
 * disk, and go on with the path that it returned.
 */
#include "KXMedia/KXLocalFile.h"

#include "KXMedia/KXPartNames.h"
#include "kxbase/ByteWriter.h"
#include "kxbase/KXText.h"

namespace {

constexpr uint64_t kLeastFreeBytes = 300 << 20;
constexpr int kMostFreeNames = 999;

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
    // Rows of a BMP end on a multiple of four bytes: a width of 5 gives 15 bytes and 1 of padding.
    const uint32_t padding = (4 - rowSize % 4) % 4;
    // Compared in 64 bits, since the product could wrap in 32. The row loop below relies on this
    // check to stay within the payload.
    if (uint64_t(rowSize) * height > picture.Payload().size())
        return {};

    ByteWriter out;
    out.Text("BM").U32(kPixelsAt + (rowSize + padding) * height).U32(0).U32(kPixelsAt);
    out.U32(kInfoSize).U32(width).U32(height).U16(1).U16(24).Seek(kPixelsAt);
    // A positive height in a BMP means that the bottom row comes first, so the rows are taken from
    // last to first.
    for (uint32_t row = height; row > 0; --row)
        out.Bytes(picture.Payload().subspan(size_t(row - 1) * rowSize, rowSize)).Zeros(padding);
    return out.Take();
}

// The path is the checked one. A failed write leaves no file.
int WriteNewFile(const std::string& path, ByteSpan content)
{
    os::File file;
    // A refused path stays kBadArgument; every other failure to open is reported as kFailed.
    if (const int result = KX_OpenForWriting(file, path, KXFileKind::Picture); result != kOk)
        return result == kBadArgument ? result : kFailed;
    const int written = KX_WriteFile(file, content);
    if (written != kOk) {
        file.Discard();
        return written;
    }
    const int closed = KX_CloseFile(file);
    // Closing has been tried already, so the file is removed by its path instead of being
    // discarded.
    if (closed != kOk)
        os::RemoveFile(path);
    return closed;
}

} // namespace

int KX_MakeDirs(std::string_view path)
{
    path = KX_TrimLeft(path);
    if (path.empty())
        return kBadArgument;
    const std::string folder = os::FolderOf(path);
    // A bare file name has no folder to make and counts as success here; KX_CheckFreeSpace, which
    // KX_CreateFile calls first, refuses it.
    return folder.empty() || KX_MakeFolders(folder) ? kOk : kFolderNotCreated;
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
    const std::string target(KX_TrimLeft(path));
    // Asked before any folder is made for it; the folders are those of the file as it was checked.
    const std::optional<std::string> checked = KX_CheckedWritePath(target, kind);
    if (!checked)
        return kBadArgument;
    if (const int result = KX_CheckFreeSpace(*checked); result != kOk)
        return result;
    if (const int result = KX_MakeDirs(*checked); result != kOk)
        return result;
    return KX_OpenForWriting(file, *checked, kind);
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

std::string KX_GiveFinishedName(const std::string& written, KXFileKind kind)
{
    // The written path must end in kUnfinishedSuffix, because only the suffix's length is used to
    // cut it off.
    const std::string final = written.substr(0, written.size() - std::string_view(kUnfinishedSuffix).size());
    if (KX_TakeFinalName(written, kind))
        return final;
    // The numbers run from 2 to 999. When every one is refused, the file keeps its unfinished name
    // and the result is empty.
    for (int number = 2; number <= kMostFreeNames; ++number) {
        const std::string candidate = KX_AppendPartNumber(final, number);
        if (KX_TakeNewName(written, candidate, kind))
            return candidate;
    }
    return {};
}

std::string KX_UnfinishedPath(const std::string& path, KXFileKind kind)
{
    return KX_CheckedWritePath(path + kUnfinishedSuffix, kind).value_or("");
}
