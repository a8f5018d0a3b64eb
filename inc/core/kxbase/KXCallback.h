#pragma once

#include <type_traits>

template <auto Method>
struct KXMethodThunk;

template <class Class, class Result, class... Arguments, Result (Class::*Method)(Arguments...)>
struct KXMethodThunk<Method> {
    static int Call(void* object, Arguments... arguments)
    {
        if constexpr (std::is_void_v<Result>) {
            (static_cast<Class*>(object)->*Method)(arguments...);
            return 0;
        } else {
            return (static_cast<Class*>(object)->*Method)(arguments...);
        }
    }
};

// A member function as the callback of a signal, worker or task. The pointer that goes with it must be of the very
// class that declares the function.
//     void OnEvent(void* sender, KXEvent code, void* data, intptr_t param);
//     stream->Connect(this, KXCallback<&Player::OnEvent>);
template <auto Method>
inline constexpr auto KXCallback = &KXMethodThunk<Method>::Call;
