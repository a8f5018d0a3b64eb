// Links: KXRtsp
// The first line is the user name, the rest a challenge. Whatever the server and the user write, the answer is one
// header value whose quoted-strings read back as what they carry.
#include "KXRtsp/RtspMessages.h"
#include "kxbase/KXText.h"

#include <algorithm>
#include <cstdlib>

namespace {

bool HasControl(std::string_view text)
{
    return std::any_of(text.begin(), text.end(), [](char c) { return uint8_t(c) < uint8_t(' ') || c == 0x7f; });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string_view challenge(reinterpret_cast<const char*>(data), size);
    const std::string_view user = KX_TakeUntil(challenge, '\n');

    CRTSPAuthen authen;
    authen.SetUser(user, "p\"w");
    if (authen.Parse(challenge) != 0)
        return 0;
    authen.newClientNonce = [] { return "c\\n"; };
    std::string value;
    if (authen.Authorization(value, "DESCRIBE", "rtsp://cam/\"a\"") != 0 || value.empty())
        return 0;
    if (HasControl(value))
        std::abort();

    CKXHTTPAuthen reread;
    const bool isPlain = !HasControl(authen.realm) && !HasControl(authen.nonce);
    if (authen.kind == CKXHTTPAuthen::Kind::Digest && isPlain &&
        (reread.Parse(value) != 0 || reread.realm != authen.realm || reread.nonce != authen.nonce))
        std::abort();
    return 0;
}
