/*
 * Keeps what the links report, violations as text and talk packets as bytes, and answers questions
 * about channels and logins from the options.
 */
#include "simdevice/State.h"

#include <sstream>

namespace sim {

void State::Violation(const Request& request, const std::string& what)
{
    std::ostringstream text;
    // std::hex stays set on the stream, so the connection number goes out before it and remains
    // decimal.
    text << "connection " << request.connection << ", command 0x" << std::hex << std::uppercase
         << int{request.Command()} << ": " << what;
    violations.push_back(text.str());
}

void State::Heard(ByteView talkPacket)
{
    if (options.keepsLog)
        talkPackets.emplace_back(talkPacket.begin(), talkPacket.end());
}

bool State::HasChannel(int channel) const
{
    return channel >= 0 && channel < std::ssize(options.channels);
}

int State::OrdinaryChannels() const
{
    return static_cast<int>(options.channels.size()) - options.extraChannels;
}

ClipPtr State::LiveClip(int channel, int stream) const
{
    if (!HasChannel(channel) || stream < 0 || stream >= kStreamsPerChannel)
        return nullptr;
    return options.channels[channel].streams[stream];
}

Credentials CheckCredentials(const Options& options, ByteView body)
{
    const std::string text = ToText(body);
    const std::string user = options.user + "&&";
    // The separator is part of the prefix: for user "admin", the text "admin2&&x" is a wrong user,
    // while "admin&&x" is at most a wrong password.
    if (!text.starts_with(user))
        return Credentials::WrongUser;
    return text == user + options.password ? Credentials::Right : Credentials::WrongPassword;
}

} // namespace sim
