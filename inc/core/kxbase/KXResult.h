#pragma once

// Operations return an int: 0 or a count for success, or one of these.
enum KXResult : int {
    kOk = 0,
    kFailed = -1, // from a receive queue: nothing is due yet
    kTimeout = -2,
    kBadArgument = -4,
    kNullObject = -5,
    kOutOfMemory = -6,
    kWrongState = -7,
    kFull = -8,
    kEmpty = -9,         // also: no picture or output exists yet
    kNotSupported = -10, // also: nothing was created
    kNotFound = -11,
    kBudgetUsedUp = -12, // of video decoding
    kSendFailed = -13,
    kReceiveFailed = -14,
    kBadData = -15, // a packet, reply or multipart part is refused
    kCheckFailed = -16,
    kAlreadyRegistered = -17,
    kNoMoreResults = -18,
    kFileNotOpened = -20,
    kWriteFailed = -21,
    kDiskFull = -22,
    kFolderNotCreated = -23,
    kBadSourceUrl = -24,
    kConnectFailed = -25, // also: a URL without host
    kBusy = -27,          // also: a codec must deliver output before it takes more input
    kNetworkError = -28,  // also: a device status without a code of its own
    kLoginRefused = -29,
    kDeviceUnreachable = -34, // also: a download waits for its device to come back
    kDecoderRestart = -2000,
    kNeedKeyFrame = -2001,
};
