#include "kxbase/KXHttpSocket.h"
#include "kxbase/KXUrl.h"

#include <algorithm>
#include <cstdlib>

namespace {

// The text with each character of the written password that is not "@" changed. The parse keeps its shape, so a mask
// that hides the password gives the same text for both.
std::string WithOtherPassword(const std::string& text, const CKXUrl& url)
{
    const std::string& password = url.WrittenPassword();
    const size_t at = text.find(":" + password + "@", text.find("://"));
    if (at == std::string::npos)
        std::abort();
    std::string other = password;
    std::replace_if(
        other.begin(), other.end(), [](char c) { return c != '@'; }, 'x');
    if (other == password)
        std::replace(other.begin(), other.end(), 'x', 'y');
    return std::string(text).replace(at + 1, password.size(), other);
}

void CheckMask(const std::string& text)
{
    const CKXUrl url(text);
    if (!url.WrittenPassword().empty() && KX_MaskUrl(text) != KX_MaskUrl(WithOtherPassword(text, url)))
        std::abort();
    const std::string masked = KX_MaskUrl(text);
    const size_t cloud = masked.find("/authen=");
    if (cloud != std::string::npos && masked.substr(cloud) != "/authen=***")
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    CheckMask(text);
    CKXHTTPUrl().Parse(text);

    const CKXUrl url(text);
    if (url.Full().find_first_of("\r\n") != std::string::npos || (!url.IsEmpty() && url.Path()[0] != '/'))
        std::abort();
    if (!url.IsEmpty()) {
        CheckMask(url.Full());
        CheckMask(url.ForLog());
    }
    return 0;
}
