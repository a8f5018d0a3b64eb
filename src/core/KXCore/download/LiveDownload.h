#pragma once

#include "KXCore/download/DownloadJob.h"

// Records a live stream for as long as it runs. While the source is broken, the error tells why. Like a live
// recording, its files are under their names from the start: a file whose writer dies is playable up to its last
// second, and none is more complete later.
class LiveDownload final : public DownloadJob {
public:
    LiveDownload(std::string localUrl, std::string sourceUrl, IKXSignal& events)
        : DownloadJob(std::move(localUrl), events), m_sourceUrl(std::move(sourceUrl))
    {
    }

private:
    std::optional<int> Advance() override;
    void OnSourceState(IMRVReader& reader, KXEvent code, int value) override;
    int Begin();
    int OpenLocalFile();

    const std::string m_sourceUrl;
};
