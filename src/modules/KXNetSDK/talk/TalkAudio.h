// Sound as it travels in a talk: behind a head of 8 bytes, or as a whole frame.
//     0  00 00 01 F0      4  codec code      5  rate code      6  payload length
#pragma once

#include "kxbase/KXPacket.h"

#include <vector>

// The library's talk knows only A-law at 8000 Hz, and names anything else by the code 0.
enum class TalkPath { Library, Session };

// The head and the payload; empty when that is too long for the head.
std::vector<uint8_t> WithAudioHead(const CPacket& packet, TalkPath path);

// Takes either form. Null when the block holds less than it announces.
KXPtr<CPacket> ParseTalkAudio(ByteSpan block);
