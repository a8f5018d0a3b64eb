#pragma once

#include "simdevice/State.h"

namespace sim {

// Firmware, calibration tables, configuration and certificates, for one login. Each function returns the answer.
class Transfers {
public:
    explicit Transfers(State& state) : m_state(state) {}

    Bytes Upgrade(const Request& request);
    Bytes Import(const Request& chunk);
    Bytes Export(const Request& request) const;

private:
    struct Upgrading {
        size_t announcedSize = 0;
        std::optional<size_t> upload; // in State::uploads
        uint32_t nextBlock = 0;
        bool isRefused = false; // what still comes is thrown away
    };

    Bytes TakeBlock(const Request& block);
    Bytes EndUpgrade(const Request& end);

    State& m_state;
    std::optional<Upgrading> m_upgrading;
    Bytes m_import;
    size_t m_importedChunks = 0;
};

} // namespace sim
