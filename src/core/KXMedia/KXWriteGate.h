// Every file that the engine makes where a page had a say in the path passes one check, on its final path. The
// control installs that check when it starts the core; without one, as in native tests, every path passes.
#pragma once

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

// Called on the writer's thread, with the path in the ANSI code page. It answers with the path to open in its place:
// the same file, named as it was checked, so that a link turned after the check leads nowhere else.
using KXWriteCheck = std::optional<std::string> (*)(const std::string& path, KXFileKind kind);

void KX_SetWriteCheck(KXWriteCheck check);
bool KX_MayWrite(const std::string& path, KXFileKind kind);
// The path that the writer opens; nothing when the file may not be written.
std::optional<std::string> KX_CheckedWritePath(const std::string& path, KXFileKind kind);
