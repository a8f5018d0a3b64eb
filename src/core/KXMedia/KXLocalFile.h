// Making local files, with the system's result codes. Blanks before a path are skipped.
#pragma once

#include "kxbase/KXPacket.h"
#include "kxbase/KXResult.h"
#include "kxbase/KXWriteGate.h"
#include "os/File.h"

// In KX_WritePictureFile only, this codec number marks rows of 24-bit pixels; elsewhere it is one of H.265's.
inline constexpr int kPictureFileRgb24 = 35;

// The folders of the path; its last component is taken for a file's name.
int KX_MakeDirs(std::string_view path);
// kDiskFull below 300 MiB; kBadArgument for a path without a folder.
int KX_CheckFreeSpace(std::string_view path);
bool KX_FileExists(std::string_view path);

// Asks the write check, checks the space, makes the folders and opens an empty file. kBadArgument for a path that
// the check refuses.
int KX_CreateFile(os::File& file, std::string_view path, KXFileKind kind);
// These give kDiskFull or kWriteFailed.
int KX_WriteFile(os::File& file, ByteSpan bytes);
int KX_CloseFile(os::File& file);

// A JPEG as it is, or kPictureFileRgb24 as a BMP; kNotSupported for any other codec, kBadArgument for a path that
// the write check refuses. The folder must exist. A failed write leaves no file.
int KX_WritePictureFile(const char* path, const CPacket* picture);

// Gives a closed unfinished file, by its written path, its final name; or, when a file that the writer may not
// replace has that, the first free one beside it of "_2", "_3", ... The name that it took; empty when it stays
// unfinished.
std::string KX_GiveFinishedName(const std::string& written, KXFileKind kind);
// The path of an unfinished file as it was checked, to be named or removed; empty when the check no longer finds
// it where it was written.
std::string KX_UnfinishedPath(const std::string& path, KXFileKind kind);
