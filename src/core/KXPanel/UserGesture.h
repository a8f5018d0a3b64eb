#pragma once

#include <cstdint>
#include <optional>

// The user's own input in the control, which alone may start what takes the screen from the page: full screen. A page
// can call the control's methods at any time, but it cannot click or press a key in the control's windows.
class UserGesture {
public:
    // How long an input answers for what follows it.
    static constexpr uint64_t kLifetimeMs = 1000;

    void Note(uint64_t nowMs) { m_noted = nowMs; }
    // True once for each input of the last second: one input starts one thing.
    bool Take(uint64_t nowMs);
    // What came before no longer counts, as once the user has left full screen.
    void Forget() { m_noted.reset(); }

private:
    std::optional<uint64_t> m_noted;
};
