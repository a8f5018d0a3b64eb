#include "KXNetSDK/device/LoginErrors.h"

#include "devicelib/SdkTypes.h"
#include "kxbase/KXResult.h"

int MapLoginError(int loginError)
{
    constexpr struct {
        int loginError;
        int result;
    } kResults[] = {{kLoginWrongPassword, kLoginRefused},
                    {kLoginUnknownUser, kUnknownUser},
                    {kLoginNoAnswer, kTimeout},
                    {4, -31},
                    {5, -32},
                    {6, -33},
                    {kLoginNoResource, kBusy},
                    {kLoginNoConnection, kDeviceUnreachable},
                    {10, -35},
                    {11, -36},
                    {kLoginUnsupportedSecurity, -45},
                    {13, -46}};
    for (const auto& entry : kResults) {
        if (entry.loginError == loginError)
            return entry.result;
    }
    return kNetworkError;
}
