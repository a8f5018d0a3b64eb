#include "KXCore/download/LiveDownload.h"

#include "KXCore/source/MRVStreamReader.h"
#include "KXMedia/KXLocalUrl.h"

std::optional<int> LiveDownload::Advance()
{
    const int result = m_reader ? kOk : Begin();
    return result != kOk ? std::optional(result) : std::nullopt;
}

int LiveDownload::Begin()
{
    const auto reader = KXMake<IMRVStreamReader>();
    if (reader->SetUrl(m_sourceUrl.c_str()) != kOk)
        return kBadSourceUrl;
    if (const int result = OpenLocalFile(); result != kOk)
        return result;
    if (const int result = StartReader(reader); result != kOk)
        return result;
    // The file begins at a key frame, which may otherwise be seconds away.
    reader->RequestKeyFrame();
    return kOk;
}

int LiveDownload::OpenLocalFile()
{
    // Downloads that start together must each see the file of the one before, or they would choose the same name.
    static CKXMutex namingLock;
    CKXGuard guard(namingLock);
    const CKXTime now = CKXTime::NowLocal();
    KXRecordTarget target;
    if (const int result = KX_BuildRecordFileName(m_sourceUrl, m_localUrl, &now, target); result != kOk)
        return result;
    m_writer->SetNumberedNames(m_localUrl.find("&filename=") != std::string::npos);
    return m_writer->Open(target.path.c_str(), target.splitMegabytes, target.splitSeconds, KXNaming::ByTime);
}

void LiveDownload::OnSourceState(IMRVReader&, KXEvent code, int value)
{
    const bool isBack = code == KXEvent::SourceStarted || code == KXEvent::DeviceReconnected;
    if (isBack || value != kOk)
        m_error = value;
}
