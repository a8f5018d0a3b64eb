// Every file that the engine or the device library makes where a page had a say in the path passes one check, on its
// final path, and is opened and named through the rules that the control installs when it starts the core. Without
// rules, as in native tests, every path passes and files are opened by their names.
#pragma once

#include "os/File.h"

#include <optional>
#include <string>

// What the writer makes. A check lets each kind have only its own names.
enum class KXFileKind {
    Recording,     // ".kvr", AVI and the ".idx" beside it
    Picture,       // snapshots, logos and exported pictures
    Player,        // the player program that goes beside downloads
    Text,          // texts and tables for other programs
    Configuration, // a device's configuration
    Certificate,   // a device's certificate
};

// A file that is not whole yet is its final name with this after it, which no program takes for its own. It is of
// the kind that its final name is.
inline constexpr char kUnfinishedSuffix[] = ".part";

// Called on the writer's thread, with the path in the ANSI code page. It answers with the path to open in its place:
// the same file, named as it was checked, so that a link turned after the check leads nowhere else. A file that is
// there already passes only if the writer may replace it.
using KXWriteCheck = std::optional<std::string> (*)(const std::string& path, KXFileKind kind);
// Opens the file for writing, empty, by the path as it was checked, and judges the path of the open handle before it
// hands the file over, so that nothing is written, nor emptied, through a link that the check did not see. What it
// made for a file that it refuses is gone again. kOk, kBadArgument for a file that the rules refuse, or
// kFileNotOpened.
using KXWriteOpen = int (*)(os::File& file, const std::string& path, KXFileKind kind);
// Makes a folder with its parents, each judged by the path of its handle once it is made.
using KXFolderMake = bool (*)(const std::string& folder);
// Told that a finished file has taken its name, the path as it was checked, so that the rules count the file under
// that name too; `replaced` when it took the place of a file that had it.
using KXFileNamed = void (*)(const std::string& path, KXFileKind kind, bool replaced);

struct KXWriteRules {
    KXWriteCheck check = nullptr;
    KXWriteOpen open = nullptr;
    KXFolderMake makeFolders = nullptr;
    KXFileNamed named = nullptr;
};

void KX_SetWriteRules(const KXWriteRules& rules);
// The check alone; files and folders are then opened and made by the paths that it gives.
void KX_SetWriteCheck(KXWriteCheck check);

bool KX_MayWrite(const std::string& path, KXFileKind kind);
// The path that the writer opens; nothing when the file may not be written.
std::optional<std::string> KX_CheckedWritePath(const std::string& path, KXFileKind kind);
int KX_OpenForWriting(os::File& file, const std::string& path, KXFileKind kind);
bool KX_MakeFolders(const std::string& folder);

// Opens PATH.part, for a file that takes its name only once it is whole.
int KX_OpenUnfinished(os::File& file, const std::string& path, KXFileKind kind);
// Where an open file lies, links resolved; the path that it was opened by when the system cannot tell.
std::string KX_WrittenPath(const os::File& file, const std::string& opened);
// Gives a closed unfinished file, by its written path, its final name in the folder where it was written. It takes
// the name only when no file has it, or when the check lets the writer replace that file; false, and the file stays
// unfinished, otherwise.
bool KX_TakeFinalName(const std::string& written, KXFileKind kind);
// The same, under another name in that folder, which it takes only when no file has it.
bool KX_TakeNewName(const std::string& written, const std::string& path, KXFileKind kind);
