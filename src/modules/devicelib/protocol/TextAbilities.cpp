#include "devicelib/protocol/TextAbilities.h"

#include "devicelib/protocol/StrParse.h"
#include "kxbase/KXString.h"

namespace GX_LIB {

namespace {

struct Function {
    std::string_view name;
    std::array<std::string_view, 5> values;
};

// In the devices' spelling.
constexpr Function kFunctions[] = {
    {"FTP", {"Record", "Snap"}},      {"SMTP", {"AlarmText", "AlarmSnap"}},
    {"NTP", {"AdjustSysTime"}},       {"AutoMaintain", {"Reboot", "ShutDown", "DeleteFiles"}},
    {"VideoCover", {"MutiCover"}},    {"AutoRegister", {"Login"}},
    {"DHCP", {"RequestIP"}},          {"UPNP", {"SearchDevice"}},
    {"CommSniffer", {"CommATM"}},     {"NetSniffer", {"NetSniffer"}},
    {"Burn", {"QueryBurnState"}},     {"VideoMatrix", {"HasMatrixBoard"}},
    {"AudioDetect", {"AudioDetect"}}, {"STORE POSITION", {"FTP", "U", "NFS", "DISK", "SBM"}},
    {"IPS SEARCH", {"IPS"}},          {"SNAP", {"SIZE", "FREQUENCE", "MODE", "FORMAT", "QUALITY"}},
    {"DEFAULTQUERY", {"DQUERY"}},     {"SHOWQUALITY", {"SHOW"}},
    {"RTSP", {"RequestIP"}},
};

uint32_t BitsOfValues(const Function& function, std::string_view text)
{
    CStrParse values(",");
    values.Parse(text);
    uint32_t bits = 0;
    for (const std::string& value : values.Items())
        for (size_t bit = 0; bit < function.values.size(); ++bit)
            if (!value.empty() && KX_EqualNoCase(value, function.values[bit]))
                bits |= 1u << bit;
    return bits;
}

} // namespace

std::optional<TextAbilities> ParseTextAbilities(std::string_view text)
{
    CStrParse entries("&&");
    if (!entries.Parse(text))
        return std::nullopt;

    TextAbilities words{};
    CStrParse parts(":");
    for (const std::string& entry : entries.Items()) {
        if (!parts.Parse(entry))
            break;
        for (size_t i = 0; i < std::size(kFunctions); ++i)
            if (KX_EqualNoCase(parts.GetItem(0), kFunctions[i].name))
                words[i] |= BitsOfValues(kFunctions[i], parts.GetItem(2));
    }
    return words;
}

} // namespace GX_LIB
