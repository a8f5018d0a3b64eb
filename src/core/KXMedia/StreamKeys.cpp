#include "KXMedia/StreamKeys.h"

#include "kxbase/KXSettings.h"

#include <cstdint>

namespace {

// Each text goes with its length, so that no two sets of texts run together into the same bytes.
void AddText(KXMD5Context& context, const std::string& text)
{
    const auto length = uint64_t(text.size());
    KX_MD5Update(context, &length, sizeof length);
    KX_MD5Update(context, text.data(), text.size());
}

} // namespace

KXMD5Digest StreamKeys::Digest() const
{
    const std::string fallback = KX_GetDefaultKey();
    const auto effective = [&](const std::string& key) -> const std::string& { return key.empty() ? fallback : key; };
    KXMD5Context context;
    KX_MD5Init(context);
    AddText(context, effective(encrypt));
    AddText(context, effective(decrypt));
    AddText(context, media);
    KXMD5Digest digest{};
    KX_MD5Final(context, digest);
    return digest;
}
