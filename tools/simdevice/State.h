#pragma once

#include "simdevice/Log.h"
#include "simdevice/Options.h"

namespace sim {

// What all links of one device share, and what outlasts a restart.
struct State {
    Options options;
    std::vector<Request> requests;
    std::vector<Bytes> talkPackets;
    std::vector<Upload> uploads;
    std::vector<std::string> violations;
    size_t acceptedLogins = 0;

    void Violation(const Request& request, const std::string& what);
    void Heard(ByteView talkPacket);

    bool HasChannel(int channel) const;
    int OrdinaryChannels() const;

    // Null when that stream does not exist or has nothing to show.
    ClipPtr LiveClip(int channel, int stream) const;
};

enum class Credentials { Right, WrongPassword, WrongUser };

// Checks the "user&&password" at the front of a body.
Credentials CheckCredentials(const Options& options, ByteView body);

} // namespace sim
