#include "devicelib/services/Module.h"

namespace GX_LIB {

namespace {

thread_local int t_lastError = SDK_OK;

} // namespace

int DvrGetLastError()
{
    return t_lastError;
}

void DvrSetLastError(int code)
{
    t_lastError = code;
}

SdkHandle FailWith(int code)
{
    DvrSetLastError(code);
    return nullptr;
}

bool Succeeded(int result)
{
    if (result < 0)
        DvrSetLastError(result);
    return result >= 0;
}

} // namespace GX_LIB
