/*
 * Puts plain functions over a reference-counted download: the open calls hand one reference to the
 * caller, and the close call takes it back. The calls between borrow the pointer, turn a null one
 * into an error code, and pass results out through pointers.
 */
#include "KXCore/download/DownloadApi.h"

#include "KXCore/download/MRVDownload.h"

namespace {

template <class Source>
int Open(IMRVDownload** out, int (IMRVDownload::*open)(const char*, Source), const char* localUrl, Source source)
{
    if (!out)
        return kBadArgument;
    KXPtr<IMRVDownload> download = IMRVDownload::Create();
    // When Create gives null, no member is called and the result is kFull. When opening fails, the
    // local pointer still owns the download and releases it on return.
    const int result = download ? (*download.*open)(localUrl, source) : kFull;
    *out = result == kOk ? download.Detach() : nullptr;
    return result;
}

template <class T>
void Store(T* out, T value)
{
    if (out)
        *out = value;
}

} // namespace

int KXCore_DownloadOpenLive(IMRVDownload** download, const char* localUrl, const char* sourceUrl)
{
    return Open(download, &IMRVDownload::OpenLive, localUrl, sourceUrl);
}

int KXCore_DownloadOpenFiles(IMRVDownload** download, const char* localUrl, const CKXFileDescList* files)
{
    return Open(download, &IMRVDownload::OpenFiles, localUrl, files);
}

int KXCore_DownloadClose(IMRVDownload* download)
{
    // Takes over the reference that Open detached and drops it, so the caller must not use the
    // pointer again.
    KXPtr<IMRVDownload>::Adopt(download).Reset();
    return kOk;
}

int KXCore_DownloadStart(IMRVDownload* download)
{
    return download ? download->Start() : kNullObject;
}

int KXCore_DownloadStop(IMRVDownload* download)
{
    return download ? download->Stop() : kNullObject;
}

int KXCore_DownloadSetKey(IMRVDownload* download, const char* encrypt, const char* decrypt, const char* media)
{
    return download ? download->SetKeys(encrypt, decrypt, media) : kNullObject;
}

int KXCore_DownloadGetState(IMRVDownload* download, int* state, int* error, int* percent)
{
    return KXCore_DownloadGetProgress(download, state, error, percent, nullptr);
}

int KXCore_DownloadGetProgress(IMRVDownload* download, int* state, int* error, int* percent, uint64_t* bytes)
{
    if (!download)
        return kNullObject;
    // One call fills all four values, so they come from the same snapshot.
    const IMRVDownload::Progress progress = download->GetProgress();
    Store(state, progress.state);
    Store(error, progress.error);
    Store(percent, progress.percent);
    Store(bytes, progress.bytes);
    return kOk;
}

int KXCore_DownloadGetBitrate(IMRVDownload* download, uint64_t* bitRate)
{
    if (!download)
        return kNullObject;
    // This is the only output, so unlike in KXCore_DownloadGetProgress a null pointer is an error.
    if (!bitRate)
        return kBadArgument;
    *bitRate = download->GetProgress().bitsPerSecond;
    return kOk;
}

int KXCore_DownloadGetLastFile(IMRVDownload* download, std::string* path)
{
    if (!download)
        return kNullObject;
    if (!path)
        return kBadArgument;
    *path = download->GetLastFile();
    return kOk;
}
