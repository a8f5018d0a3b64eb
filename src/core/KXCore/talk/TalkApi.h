// Two-way talk. A device is known by its URL text, exactly as given; keys may be null.
#pragma once

// Makes the device the one that hears the microphone and is heard. A URL that is already talking keeps its keys.
int KXCore_TalkStart(const char* url, const char* encryptKey, const char* decryptKey, const char* mediaKey);
// The oldest remaining device takes over; after the last, microphone and loudspeaker are given back.
// This and the next give kNotFound for a URL that is not talking.
int KXCore_TalkStop(const char* url);
int KXCore_TalkSetKey(const char* url, const char* encryptKey, const char* decryptKey, const char* mediaKey);
