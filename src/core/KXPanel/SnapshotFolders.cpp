/*
 * Derives four save folders from one path, picks among them by kind, and strips text that is to
 * become part of a file name.
 */
#include "KXPanel/SnapshotFolders.h"

#include "KXMedia/KXSmartObject.h"
#include "os/CodePage.h"

namespace {

constexpr size_t kMaxPath = 260;
constexpr std::string_view kFaceFolderName = "faceSnap";

std::string Sibling(std::string folder, std::string_view name)
{
    // Replaces each occurrence and resumes after the inserted name. A path without the folder name
    // comes back unchanged, so the siblings then equal the face folder.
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
    // An empty path stays empty, for all four folders; "D:\faceSnap" gives "D:\faceSnap\" and
    // "D:\humanBody\".
    if (!face.empty() && !face.ends_with('\\'))
        face += '\\';
    return SnapshotFolders{face, Sibling(face, "humanBody"), Sibling(face, "licensePlate"),
                           Sibling(face, "vehicleShape")};
}

const std::string& SnapshotFolders::For(SmartKind kind) const
{
    switch (kind) {
    case SmartKind::LicensePlate: return licensePlate;
    case SmartKind::HumanShape: return humanBody;
    case SmartKind::VehicleShape: return vehicleShape;
    default: return face;
    }
}

std::string StripFileNameChars(std::string_view text)
{
    constexpr std::string_view kForbidden = R"("*/:<>?\|)";
    std::string name;
    // A lead byte at the very end is taken alone, since substr stops there.
    while (!text.empty()) {
        // The second byte of a double-byte character may look like a backslash or a bar.
        const std::string_view character = text.substr(0, os::IsAnsiLeadByte(text[0]) ? 2 : 1);
        if (kForbidden.find(character[0]) == std::string_view::npos)
            name += character;
        text.remove_prefix(character.size());
    }
    return name;
}
