#include "KXPanel/SnapshotFolders.h"

namespace {

constexpr size_t kMaxPath = 260;
constexpr std::string_view kFaceFolderName = "faceSnap";

std::string Sibling(std::string folder, std::string_view name)
{
    for (size_t at = 0; (at = folder.find(kFaceFolderName, at)) != std::string::npos; at += name.size())
        folder.replace(at, kFaceFolderName.size(), name);
    return folder;
}

} // namespace

std::optional<SnapshotFolders> SnapshotFolders::FromFaceFolder(std::string_view folder)
{
    if (folder.size() >= kMaxPath)
        return std::nullopt;
    std::string face(folder);
    if (!face.ends_with('\\'))
        face += '\\';
    return SnapshotFolders{face, Sibling(face, "humanBody"), Sibling(face, "licensePlate"),
                           Sibling(face, "vehicleShape")};
}

std::string StripFileNameChars(std::string_view text)
{
    constexpr std::string_view kForbidden = R"("*/:<>?\|)";
    std::string name(text);
    std::erase_if(name, [&](char c) { return kForbidden.find(c) != std::string_view::npos; });
    return name;
}
