#include "KXMedia/KXPlainName.h"

#include "kxbase/KXString.h"
#include "os/CodePage.h"

#include <array>
#include <cctype>

namespace {

constexpr char kReplacement = '-';
constexpr char kDeviceMark = '_';
constexpr std::string_view kForbidden = R"(\/:*?"<>|)";
constexpr std::string_view kDropped = ". ";
constexpr std::array<std::string_view, 6> kDeviceNames = {"con", "prn", "aux", "nul", "conin$", "conout$"};
// With a digit, or a superscript digit of the code page, after them.
constexpr std::array<std::string_view, 2> kNumberedDevices = {"com", "lpt"};

bool IsDeviceName(std::string_view name)
{
    std::string_view stem = name.substr(0, name.find('.'));
    stem = stem.substr(0, stem.find_last_not_of(' ') + 1);
    for (std::string_view device : kDeviceNames) {
        if (KX_EqualNoCase(stem, device))
            return true;
    }
    for (std::string_view device : kNumberedDevices) {
        const bool isNumbered = stem.size() == device.size() + 1 && KX_StartsWithNoCase(stem, device);
        if (isNumbered && (std::isdigit(uint8_t(stem.back())) || uint8_t(stem.back()) >= 0x80))
            return true;
    }
    return false;
}

} // namespace

std::optional<std::string> KX_PlainName(std::string_view text)
{
    if (text.find_first_not_of(kDropped) == std::string_view::npos && !text.empty())
        return std::nullopt;
    std::string name;
    while (!text.empty()) {
        // The second byte of a double-byte character may look like a backslash.
        if (os::IsAnsiLeadByte(text[0]) && text.size() > 1) {
            name.append(text.substr(0, 2));
            text.remove_prefix(2);
            continue;
        }
        const char character = text[0];
        const bool isForbidden =
            uint8_t(character) < ' ' || character == '\x7F' || kForbidden.find(character) != std::string_view::npos;
        name += isForbidden ? kReplacement : character;
        text.remove_prefix(1);
    }
    for (size_t end = name.size(); end > 0 && kDropped.find(name[end - 1]) != std::string_view::npos; --end)
        name[end - 1] = kReplacement;
    return IsDeviceName(name) ? kDeviceMark + name : name;
}
