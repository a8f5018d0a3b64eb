// What a file holds, told by its name and by its first bytes, before the control hands it to a page or a device.
#pragma once

#include "kxbase/KXWriteGate.h"

#include <cstddef>
#include <string_view>

// Enough of a file's beginning for IsOfKind.
inline constexpr size_t kKindSignatureLength = 12;

// True when the name's extension and the first bytes agree on one format of the kind: for pictures JPEG, PNG or
// BMP; for texts UTF-16LE with its byte-order mark, as the text methods write it; for recordings ".kvr" or AVI.
// No file of the other kinds is told by its bytes.
bool IsOfKind(KXFileKind kind, std::wstring_view name, std::string_view firstBytes);
