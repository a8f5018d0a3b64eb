/*
 * Builds the replies to commands that can be answered from the options and the request alone.
 * AnswerQuery picks the reply by command, and the helpers above it build those that need more than
 * a few copied bytes. Replies often repeat bytes of the query, such as byte 8. Nothing here
 * changes the State.
 */
#include "simdevice/protocol/Queries.h"

#include "simdevice/protocol/Identity.h"
#include "simdevice/protocol/Packets.h"

namespace sim {
namespace {

Bytes Configuration(const Options& options, const Request& query)
{
    constexpr uint8_t kNetwork = 2;
    const uint8_t code = query[16];
    // Bytes 16 and 24 go back as they came. Codes other than kNetwork get a reply with an empty
    // body.
    return Packet(kConfigurationReply, {{16, code}, {24, query[24]}},
                  code == kNetwork ? NetworkRecord(options) : Bytes());
}

// Two inputs, the first active; the other places hold the value for "absent".
Bytes States(const Request& query)
{
    constexpr uint8_t kAbsent = 2;
    Bytes reply = Packet(kStatesReply, {{8, query[8]}, {12, 1}});
    // Byte 12 has been set to 1 and byte 13 is left alone, so the fill has to start at 14.
    std::fill(reply.begin() + 14, reply.end(), kAbsent);
    return reply;
}

Bytes Time(const Request& query)
{
    const DateTime now = DateTime::Now();
    return Packet(kClock, {{8, query[8]},
                           {16, now.year % 100},
                           {17, now.month},
                           {18, now.day},
                           {19, now.hour},
                           {20, now.minute},
                           {21, now.second}});
}

} // namespace

std::optional<Bytes> AnswerQuery(const State& state, const Request& request)
{
    const uint8_t command = request.Command();
    switch (command) {
    case kQueryInformation: return InformationAnswer(state, request);
    case kQueryConfiguration: return Configuration(state.options, request);
    case kQueryStates: return States(request);
    case kClock: return Time(request);
    case kQueryLog: return Packet(kLogReply, {{17, request[17]}});
    case kQueryTitles: return Packet(kTitlesReply, {{8, request[8]}}, ToBytes(state.options.name));
    case kQueryStatistics: return Packet(kStatisticsReply, {{8, request[8]}});
    // The list of users that came in the body is returned unchanged.
    case kUsers: return Packet(kUsersReply, {{8, request[8]}}, request.Body());
    case kControlMask: return Packet(kControlMaskReply);

    case kControl:
    case kQuerySelector: return Packet(command, {{8, request[8]}});

    case kConfigure:
    case kQueryExtra:
    case kSetValue:
    case kSwitchOutput:
    case kSwitchRelay: return Packet(command);

    // An empty value differs from no value: the command is known and taken, but nothing is to be
    // sent for it.
    case kMoveCamera:
    case kPressKey:
    case kSetName:
    case kSetTitles:
    case kText: return Bytes();

    default: return std::nullopt;
    }
}

} // namespace sim
