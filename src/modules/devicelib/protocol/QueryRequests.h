// The requests of the query channels and of the configuration channels, which both go by a sub-type.
#pragma once

#include "devicelib/SdkTypes.h"
#include "devicelib/protocol/Packet.h"

namespace GX_LIB {

enum DvrQueryType : int {
    kQueryRecords = 0,
    kQueryList = 1, // the key is its mode, the argument its page
    kQueryNames = 2,
    kQueryFirstStates = 3,
    kQueryAlarmStates = 4,
    kQueryConfig = 5, // the key is the configuration code
    kQueryWorkState = 6,
    kQueryTime = 7,
    kQueryStatus0 = 8,
    kQueryStatus1 = 9,
    kQueryInfo = 10, // the key is the information code
    kQueryChannel = 11,
    kQueryState = 12,
    kQueryStatus2 = 13,
    kQueryThirdStates = 14,
    kQueryOutputs = 15,
    kQueryDdnsName = 100,
    kQueryRaw = 200, // the key is the command byte
    kQueryRecordsWithExtra = 201,
};

// The keys under which kQueryState channels get a copy of the alarm packets.
enum DvrStateKey : int { kStateKeyOldAlarms = 16, kStateKeyAlarms = 17 };

// Configuration codes with a command of their own.
enum DvrConfigCode : int { kConfigNetwork = 2, kConfigNames = 10, kConfigSpecial = 210 };

struct QueryValues {
    int argument = 0;
    int kind = 0; // the record type of a search, the selector of kQueryChannel, the kind of kQueryState
    SdkDateTime start{};
    SdkDateTime end{};
    Bytes data; // the name of kQueryDdnsName, the body of kQueryRaw
};
DvrRequest BuildQuery(int subType, int channel, int key, const QueryValues& values);
// Asks for the next part of a kQueryList reply.
Bytes BuildListContinuation();

enum DvrConfigType : int {
    kSetReply = 0, // only replies are routed here
    kSetOutput = 3,
    kSetConfig = 5, // the key is the configuration code
    kSetSelection = 6,
    kSetTime = 7,
    kSetIoBlock = 15,
    kSetNameServiceReply = 20, // only replies are routed here
    kSetNameService = 99,
    kSetItems = 101,
    kSetKeyFrame = 102, // the key is the stream
    kSetNothing = 103,
    kSetRaw = 200, // the key is the command byte
};

enum DvrOutputKind : int { kOutputAlarm = 1, kOutputOther = 2, kOutputSpecial = 5 };
DvrRequest BuildOutputSwitch(int kind, int position, int state);

struct ConfigValues {
    int argument = 0; // also an output's state, the day byte of kSetTime, the value of kSetNameService and kSetItems
    int outputKind = 0;
    int position = 0;
    bool flag = false;
    SdkDateTime time{};
    Bytes data;  // the body, text or parameter block
    Bytes items; // kSetItems: six 32-bit items, for the 120 bytes of `data`
    int itemSize = 0;
};
DvrRequest BuildConfigRequest(int subType, int channel, int key, const ConfigValues& values);

// The configuration code that a reply answers.
int ConfigCodeOfReply(const DvrPacket& reply);

} // namespace GX_LIB
