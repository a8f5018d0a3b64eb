#pragma once

inline constexpr int kUnknownUser = -30;

// The result by which the page knows a login error number of the library. Most of those are a device's reason for a
// refusal, plus 1.
int MapLoginError(int loginError);
