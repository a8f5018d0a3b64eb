#pragma once

#include "kxbase/KXPtr.h"
#include "kxbase/KXResult.h"

// Calls an operation of an object that may be absent, and gives kWrongState when it is.
template <class T, class Operation, class... Arguments>
int ForwardTo(const KXPtr<T>& target, Operation operation, Arguments&&... arguments)
{
    return target ? (target.Get()->*operation)(std::forward<Arguments>(arguments)...) : kWrongState;
}
