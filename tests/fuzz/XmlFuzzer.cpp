#include "kxbase/KXString.h"
#include "kxbase/KXXml.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CKXXmlNode root;
    root.LoadText({reinterpret_cast<const char*>(data), size});
    root.FindPath("a.b");
    CKXString text;
    root.Serialize(text);
    return 0;
}
