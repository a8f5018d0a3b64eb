#pragma once

#include <type_traits>

// Every name here has internal linkage, and not by chance: MinGW's GCC gives a template instantiated on a member of an
// unnamed namespace external linkage, under the same name in every file, so that the linker would keep one file's
// thunk for all the classes of that name and member, and a callback would run on an object of another class.
template <auto Method, class Class, class Result, class... Arguments>
static int KXCallMethod(void* object, Arguments... arguments)
{
    if constexpr (std::is_void_v<Result>) {
        (static_cast<Class*>(object)->*Method)(arguments...);
        return 0;
    } else {
        return (static_cast<Class*>(object)->*Method)(arguments...);
    }
}

template <auto Method, class Class, class Result, class... Arguments>
static consteval auto KXMethodThunk(Result (Class::*)(Arguments...))
{
    return &KXCallMethod<Method, Class, Result, Arguments...>;
}

// A member function as the callback of a signal, worker or task. The pointer that goes with it must be of the very
// class that declares the function.
//     void OnEvent(void* sender, KXEvent code, void* data, intptr_t param);
//     stream->Connect(this, KXCallback<&Player::OnEvent>);
template <auto Method>
static constexpr auto KXCallback = KXMethodThunk<Method>(Method);
