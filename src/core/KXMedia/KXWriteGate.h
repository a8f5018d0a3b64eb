// Every file that the engine makes where a page had a say in the path passes one check, on its final path. The
// control installs that check when it starts the core; without one, as in native tests, every path passes.
#pragma once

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

// Called on the writer's thread, with the path in the ANSI code page as it will be opened.
using KXWriteCheck = bool (*)(const std::string& path, KXFileKind kind);

void KX_SetWriteCheck(KXWriteCheck check);
bool KX_MayWrite(const std::string& path, KXFileKind kind);
