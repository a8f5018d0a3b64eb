// Challenges and their parameters, after RFC 9110's grammar: tokens and quoted-strings, in any order.
#include "kxbase/KXHttp.h"

#include "kxbase/KXResult.h"
#include "kxbase/KXText.h"

#include <algorithm>
#include <vector>

namespace {

constexpr std::string_view kTokenMarks = "!#$%&'*+-.^_`|~";
constexpr char kDelete = 0x7f;

bool IsControl(char c)
{
    return uint8_t(c) < uint8_t(' ') || c == kDelete;
}

bool IsTokenChar(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
           kTokenMarks.find(c) != kTokenMarks.npos;
}

std::string_view SkipBlanks(std::string_view text)
{
    return text.substr(std::min(text.find_first_not_of(" \t"), text.size()));
}

std::string_view TakeToken(std::string_view& text)
{
    const size_t end = std::find_if_not(text.begin(), text.end(), IsTokenChar) - text.begin();
    const std::string_view token = text.substr(0, end);
    text.remove_prefix(end);
    return token;
}

// A token, or a quoted-string without its quotes and escapes. Nothing for a quoted-string that does not end.
std::optional<std::string> TakeValue(std::string_view& text)
{
    if (!text.starts_with('"'))
        return std::string(TakeToken(text));
    std::string value;
    for (size_t at = 1; at < text.size(); ++at) {
        if (text[at] == '"') {
            text.remove_prefix(at + 1);
            return value;
        }
        if (text[at] == '\\' && ++at == text.size())
            break;
        value += text[at];
    }
    return std::nullopt;
}

struct AuthParams {
    // After the parameters of a challenge another may follow in the same header, which ends the reading.
    static std::optional<AuthParams> Parse(std::string_view text)
    {
        AuthParams params;
        for (;;) {
            text = text.substr(std::min(text.find_first_not_of(", \t"), text.size()));
            const std::string_view name = TakeToken(text);
            text = SkipBlanks(text);
            if (name.empty() || !text.starts_with('='))
                return params;
            text = SkipBlanks(text.substr(1));
            auto value = TakeValue(text);
            if (!value)
                return std::nullopt;
            params.values.emplace_back(name, std::move(*value));
        }
    }

    const std::string* Find(std::string_view name) const
    {
        const auto found = std::find_if(values.begin(), values.end(),
                                        [&](const auto& value) { return KX_EqualNoCase(value.first, name); });
        return found != values.end() ? &found->second : nullptr;
    }

    std::vector<std::pair<std::string_view, std::string>> values;
};

// The qop parameter is a list, such as "auth,auth-int".
bool ListsAuth(const std::string* qop)
{
    for (std::string_view rest = qop ? std::string_view(*qop) : ""; !rest.empty();) {
        if (KX_EqualNoCase(KX_Trim(KX_TakeUntil(rest, ',')), "auth"))
            return true;
    }
    return false;
}

} // namespace

std::optional<std::string> KX_QuotedString(std::string_view text)
{
    if (std::any_of(text.begin(), text.end(), IsControl))
        return std::nullopt;
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return quoted + '"';
}

int CKXHTTPAuthen::Parse(std::string_view challenge)
{
    if (challenge.empty())
        return kBadArgument;
    const std::string_view scheme = TakeToken(challenge);
    const auto params = AuthParams::Parse(challenge);
    if (!params)
        return kFailed;
    const std::string* givenRealm = params->Find("realm");
    const std::string* givenNonce = params->Find("nonce");
    const bool isBasic = KX_EqualNoCase(scheme, "Basic") && givenRealm && !givenRealm->empty();
    const bool isDigest = KX_EqualNoCase(scheme, "Digest") && givenRealm && givenNonce && !givenNonce->empty();
    if (!isBasic && !isDigest)
        return kFailed;

    const auto text = [&](std::string_view name) { return isDigest && params->Find(name) ? *params->Find(name) : ""; };
    kind = isDigest ? Kind::Digest : Kind::Basic;
    stale = KX_EqualNoCase(text("stale"), "true");
    offersAuthQop = ListsAuth(params->Find("qop")) && isDigest;
    algorithm = text("algorithm");
    opaque = text("opaque");
    return SetChallenge(*givenRealm, isDigest ? std::string_view(*givenNonce) : std::string_view());
}

int CKXHTTPAuthen::SetUser(std::string_view newUser, std::string_view newPassword)
{
    user = newUser;
    password = newPassword;
    return kOk;
}

int CKXHTTPAuthen::SetChallenge(std::string_view newRealm, std::string_view newNonce)
{
    realm = newRealm;
    nonce = newNonce;
    return kOk;
}
