// The abilities of older devices, which name them in text: "FTP::Record,Snap&&SNAP::QUALITY".
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace GX_LIB {

// A word for each function, with a bit for each of its values.
using TextAbilities = std::array<uint32_t, 512>;
enum TextFunction { kFunctionTimeServer = 2, kFunctionAutoRegister = 5 };

// None for an empty text.
std::optional<TextAbilities> ParseTextAbilities(std::string_view text);

} // namespace GX_LIB
