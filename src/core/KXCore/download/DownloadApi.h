// Downloads, as the control sees them. The local URL is a "filew" URL that names folder, format and options.
// All but open and close give kNullObject for a null download.
#pragma once

#include <cstdint>
#include <string>

class CKXFileDescList;
class IMRVDownload;

// Records a live stream until it is stopped. On failure the download is null: kFull when 128 exist.
int KXCore_DownloadOpenLive(IMRVDownload** download, const char* localUrl, const char* sourceUrl);
// Fetches the files of a copy of the list, one after another.
int KXCore_DownloadOpenFiles(IMRVDownload** download, const char* localUrl, const CKXFileDescList* files);
int KXCore_DownloadClose(IMRVDownload* download);

int KXCore_DownloadStart(IMRVDownload* download);
int KXCore_DownloadStop(IMRVDownload* download);
int KXCore_DownloadSetKey(IMRVDownload* download, const char* encrypt, const char* decrypt, const char* media);

// The state is 2 when opened, 18 while running and 50 when ended. Each pointer may be null.
int KXCore_DownloadGetState(IMRVDownload* download, int* state, int* error, int* percent);
int KXCore_DownloadGetProgress(IMRVDownload* download, int* state, int* error, int* percent, uint64_t* bytes);
// Bits a second.
int KXCore_DownloadGetBitrate(IMRVDownload* download, uint64_t* bitRate);
// The path that the last file fetched whole has, which is a free name ("_2", ...) when a file that the download may
// not replace had its own; empty before the first.
int KXCore_DownloadGetLastFile(IMRVDownload* download, std::string* path);

// Stores the player program, from a URL or path, in the folder of the device's downloads, unless it is there.
// It is never run.
int KXCore_CopyPlayerToDownloadDir(const char* localUrl, const char* playerSource, const char* deviceUrl);
