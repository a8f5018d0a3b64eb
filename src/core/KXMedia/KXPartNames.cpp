#include "KXMedia/KXPartNames.h"

#include "KXMedia/KXLocalFile.h"
#include "kxbase/KXString.h"

namespace {

struct SplitPath {
    explicit SplitPath(std::string_view path) : folder(os::FolderOf(path)), stem(os::FileNameOf(path))
    {
        const size_t dot = std::min(stem.rfind('.'), stem.size());
        extension = stem.substr(dot);
        stem.resize(dot);
    }

    void DropLastPart() { stem.resize(std::min(stem.rfind('_'), stem.size())); }
    std::string With(std::string_view lastPart) const { return (folder + stem + "_").append(lastPart) + extension; }

    std::string folder;
    std::string stem;
    std::string extension;
};

} // namespace

std::string KX_NextTimeName(std::string_view path)
{
    CKXString now;
    CKXTime::FromPacked(CKXTime::NowLocal().GetPacked()).FormatISO(now);
    SplitPath name(path);
    name.DropLastPart();
    return name.With(now.View());
}

std::string KX_AppendPartNumber(std::string_view path, int number)
{
    return SplitPath(path).With(std::to_string(number));
}

std::string KX_ReplacePartNumber(std::string_view path, int number)
{
    SplitPath name(path);
    if (name.extension.empty())
        return {};
    if (!name.stem.ends_with('Z'))
        name.DropLastPart();
    return name.With(std::to_string(number));
}

std::string KX_UnusedName(const std::string& path)
{
    std::string name = path;
    for (int number = 2; KX_FileExists(name); ++number)
        name = KX_AppendPartNumber(path, number);
    return name;
}
