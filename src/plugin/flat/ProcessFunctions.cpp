#include "plugin/flat/ProcessFunctions.h"

#include "KXPanel/Labels.h"
#include "kxbase/KXMutex.h"
#include "kxbase/KXResult.h"
#include "os/CodePage.h"

int KXCore_SetText(CaptureLabels& labels, int slot, const char* text)
{
    return text && labels.Set(slot, os::AnsiToWide(text)) ? kOk : kFailed;
}

int KXCore_Sleep(int milliseconds)
{
    return KX_Sleep(milliseconds);
}
