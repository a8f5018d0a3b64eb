#pragma once

#include "kxbase/KXMD5.h"
#include "kxbase/KXStream.h"

#include <string>

// The three key texts of a connection, kept for a stream that does not exist yet.
struct StreamKeys {
    std::string encrypt;
    std::string decrypt;
    std::string media;

    // Null stands for an empty text.
    static StreamKeys From(const char* encrypt, const char* decrypt, const char* media)
    {
        return {encrypt ? encrypt : "", decrypt ? decrypt : "", media ? media : ""};
    }

    int GiveTo(IKXStream& stream) const { return stream.SetKeys(encrypt.c_str(), decrypt.c_str(), media.c_str()); }

    // Equal for keys that log in and decrypt alike, so that those who share a stream can be told apart without a copy
    // of their keys: an empty key for encrypting or decrypting stands for the default one, as it does on the link.
    // Never logged.
    KXMD5Digest Digest() const;
};
