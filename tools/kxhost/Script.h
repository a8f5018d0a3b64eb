#pragma once

#include "kxhost/Dispatch.h"

#include <functional>

// Runs JScript texts one after another, with the members of an object as global names. False after an error that the
// script did not catch, which goes to standard error unless the script is ending on purpose.
bool RunScript(const std::vector<std::wstring>& texts, IDispatch& globals, std::function<bool()> isEnding);
