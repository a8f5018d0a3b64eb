#pragma once

// The results of a login that failed, beside kTimeout, kBusy and kNetworkError. The page knows them by number.
enum ZUTALoginError : int {
    kWrongPassword = -29,
    kUnknownUser = -30,
    kAlreadyLoggedIn = -31,
    kUserLocked = -32,
    kUserBlocked = -33,
    kDeviceUnreachable = -34,
    kLoginRefused10 = -35,
    kLoginRefused11 = -36,
    kSecurityRefused = -45,
    kLoginRefused13 = -46,
};
