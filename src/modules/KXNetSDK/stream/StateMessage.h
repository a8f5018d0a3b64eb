#pragma once

#include "KXMedia/KXMsg.h"

// The data of the module's state events. The extra number, such as a codec, is both a flag bit and the first word.
inline CKXMsg MakeStateMessage(const CKXUrl& url, int value, int extra = 0)
{
    CKXMsg message(value);
    message.SetFlag(extra);
    message.first = extra;
    message.url = url;
    return message;
}
