#include "KXNetSDK/manager/ZUTAConfig.h"

#include "kxbase/KXText.h"
#include "kxbase/KXXml.h"

#include <algorithm>
#include <climits>

ZUTAConfig ZUTAConfig::Read(const CKXXmlNode* module)
{
    ZUTAConfig config;
    const CKXXmlNode* settings = module ? module->FindPath("ConfigParam") : nullptr;
    if (!settings)
        return config;

    const auto text = [settings](std::string_view key) {
        const CKXXmlNode* setting = settings->FindPath(key);
        return setting ? setting->Text() : std::string();
    };
    const auto number = [&](std::string_view key, int fallback) {
        return KX_LeadingNumber(text(key)).value_or(fallback);
    };

    config.startsLibrary = number("ClientType", 0) != 1;
    config.autoReconnect = number("AutoReconn", 1) == 1;
    if (const std::string customId = text("CustomID"); !customId.empty())
        config.customId = customId;
    config.deletesServers = number("NIMBServerDel", 1) != 0;
    config.hasFixedServer = number("SpecServer", 0) > 0;
    // A wait of 0 would read every answer as empty.
    config.searchTimeoutMs =
        std::clamp(number("SearchTimeout", config.searchTimeoutMs / 1000), 1, INT_MAX / 1000) * 1000;
    return config;
}
