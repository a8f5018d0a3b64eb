#include "KXCore/talk/TalkApi.h"

#include "KXCore/talk/MRVTalk.h"

namespace {

// Never destroyed: ending a talk joins threads, which must not happen under the loader lock.
IMRVTalk& Engine()
{
    static auto* engine = new IMRVTalk;
    return *engine;
}

} // namespace

int KXCore_TalkStart(const char* url, const char* encryptKey, const char* decryptKey, const char* mediaKey)
{
    return url ? Engine().Start(url, encryptKey, decryptKey, mediaKey) : kBadArgument;
}

int KXCore_TalkStop(const char* url)
{
    return url ? Engine().Stop(url) : kNotFound;
}

int KXCore_TalkSetKey(const char* url, const char* encryptKey, const char* decryptKey, const char* mediaKey)
{
    return url ? Engine().SetKeys(url, encryptKey, decryptKey, mediaKey) : kNotFound;
}
