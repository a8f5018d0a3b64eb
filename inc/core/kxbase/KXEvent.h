#pragma once

// The codes that travel through IKXSignal. What data and param hold is told by each emitter.
enum class KXEvent : int {
    TimerFired = 0,
    AsyncCall = 201,
    LogLine = 1000, // data: the text; param: the address of its int length

    Draw = 1101,
    DrawZoomFrame = 1102,
    DrawSmartLine = 1103,
    DrawSmartArea = 1104,
    DrawMotionGrid = 1105,
    DrawCovers = 1106,
    DrawOSD = 1107,
    DrawLineCount = 1108,
    Draw3DRect = 1109,
    DrawCharacters = 1110,
    DrawRecordTime = 1111,
    DrawSmartOverlay = 1112,
    DrawSmartLineEx = 1113,
    DrawOSDRects = 1114,
    DrawStatus = 1115,
    DrawLineWithBoxes = 1117,
    DrawAreaWithBoxes = 1118,
    DrawGridWithBoxes = 1119,

    SetupRefused = 2101,
    SourceOpening = 2103,
    SourceFailed = 2104,
    PacketReceived = 2106, // data: the CPacket
    PauseRefused = 2108,
    ResumeRefused = 2109,
    Progress = 2110,
    EndOfFile = 2111,
    RecordFileClosed = 2112, // also: recording failed
    SeekRefused = 2113,
    FrameDecoded = 2115, // data: the CKXFrame
    SourceStarted = 2116,
    PlaybackEnded = 2118, // from a live session: media held
    TalkCodec = 2119,
    KeyFrameRefused = 2120,
    BitrateRefused = 2121,
    AudioDecoded = 2122, // data: the CPacket
    AudioEncoded = 2123, // data: the CPacket
    TalkState = 2130,    // data: the state; param: the error
    SmartResult = 2131,
    ExtendedReply = 2132,

    DeviceLogin = 4101,
    DeviceDisconnected = 4102,
    DeviceReconnected = 4103,
};
