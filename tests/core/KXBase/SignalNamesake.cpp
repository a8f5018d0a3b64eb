// A listener of the same name as SignalTest.cpp's, in an unnamed namespace of its own, so that each file's callback
// runs its own class.
#include "kxbase/KXSignal.h"

namespace {

struct Listener {
    bool heard = false;

    void OnEvent(void*, KXEvent, void*, intptr_t) { heard = true; }
};

} // namespace

bool NamesakeHearsItsOwnCallback(IKXSignal& signal)
{
    Listener listener;
    signal.Connect(&listener, KXCallback<&Listener::OnEvent>);
    signal.Emit(nullptr, KXEvent::Draw);
    signal.Disconnect(&listener, KXCallback<&Listener::OnEvent>);
    return listener.heard;
}
