// What a file holds, told by its name and by its first bytes, before the control hands it to a page or a device.
#pragma once

#include <cstddef>
#include <string_view>

enum class FileKind {
    Picture,   // JPEG, PNG or BMP
    Text,      // UTF-16LE with its byte-order mark, as the text methods write it
    Recording, // ".kvr" or AVI
};

// Enough of a file's beginning for IsOfKind.
inline constexpr size_t kKindSignatureLength = 12;

// True when the name's extension and the first bytes agree on one format of the kind.
bool IsOfKind(FileKind kind, std::wstring_view name, std::string_view firstBytes);
