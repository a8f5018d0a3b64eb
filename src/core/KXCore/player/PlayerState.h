// The words in which players tell their state.
#pragma once

#include <cstdint>

// Bit numbers of the flag words of players, decoders and file-player groups.
enum MRVPlayerFlag : int {
    kPlayerOpened = 1,
    kPlayerPlaying = 4,
    kPlayerEnded = 5,
    kPlayerPaused = 6,
    kPlayerSound = 7,
    kPlayerRecording = 11,
    kPlayerVideoOutput = 12,
    kPlayerStepFrame = 13,
    kPlayerAwaitsDecoder = 14, // the decode budget has no room for the stream's pictures yet
    kPlayerCannotDraw = 15,    // the window's renderer could not be made
    kPlayerSynchronised = 18,
    kPlayerStepKeyB = 20,
    kPlayerStepKeyC = 21,
};

// The status of a view, as the page sees it.
enum MRVViewStatus : int {
    kViewIdle = 0,
    kViewOpened = 1,
    kViewConnecting = 2,
    kViewFailed = 3,
    kViewPlaying = 4,
    kViewStopped = 5, // also: playback has ended
    kViewPaused = 6,
    kViewStepping = 13,
    kViewStarted = 19, // connected, and no packet yet
};

// What a file player does at the end of a file.
enum MRVPlayMode : int {
    kPlayOneFile = 0,
    kPlayRepeatFile = 1,
    kPlayList = 2,
    kPlayRepeatList = 3,
    kPlaySingleUrl = 4, // set by OpenFile
};

inline constexpr int kPlayForward = 1;
inline constexpr int kPlayBackward = -1;

// A speed of n > 1 is n times faster, and one of n < -1 is slower by the factor -n.
constexpr bool IsNormalSpeed(int64_t speed)
{
    return speed >= -1 && speed <= 1;
}

// How much of a recording is played in that much real time.
constexpr int64_t ScaleBySpeed(int64_t realTime, int64_t speed)
{
    return IsNormalSpeed(speed) ? realTime : speed > 0 ? realTime * speed : realTime / -speed;
}
