#pragma once

#include "simdevice/State.h"

namespace sim {

// Answers the queries and controls that need no memory of the login: no bytes where a device stays silent, and
// nothing at all for a command that is not one of them.
std::optional<Bytes> AnswerQuery(const State& state, const Request& request);

} // namespace sim
