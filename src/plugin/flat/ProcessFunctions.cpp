#include "plugin/flat/ProcessFunctions.h"

#include "KXPanel/Labels.h"
#include "kxbase/KXMutex.h"
#include "kxbase/KXResult.h"
#include "os/CodePage.h"

int KXCore_SetText(int slot, const char* text)
{
    return text && KX_SetLabel(slot, os::AnsiToWide(text)) ? kOk : kFailed;
}

int KXCore_Sleep(int milliseconds)
{
    return KX_Sleep(milliseconds);
}
