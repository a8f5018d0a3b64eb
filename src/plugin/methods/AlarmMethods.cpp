#include "plugin/methods/AlarmMethods.h"

#include "plugin/com/Module.h"
#include "plugin/storage/LocalFiles.h"
#include "plugin/storage/SiteRecords.h"
#include "plugin/storage/UserSettings.h"

#include <mmsystem.h>

namespace {

constexpr size_t kLongestAlarmUrl = 259;

} // namespace

std::wstring AlarmMethods::AlarmDocumentPath()
{
    return KXSiteDataDir(Site()) + L"AlarmInfo.xml";
}

STDMETHODIMP AlarmMethods::IAlarmSnapshot(BSTR url, LONG, LONG type)
{
    return Guard([&] {
        const std::string stream = Ansi(url).Text();
        const auto destination =
            KXBuildLocalFileUrl(Site(), {.picture = true, .folderType = type, .format = kFormatBmp});
        if (!m_childWindow || stream.empty() || stream.size() > kLongestAlarmUrl || !destination ||
            !m_siteFiles.MayOpenStream(stream))
            return;
        if (!m_alarmSnapshot)
            m_alarmSnapshot = std::make_unique<CAlarmSnaspshot>([this] { return Post(kMsgAlarmPass); });
        m_alarmSnapshot->Start();
        m_alarmSnapshot->AddUrl(stream, *destination);
    });
}

void AlarmMethods::OnAlarmPass()
{
    if (m_alarmSnapshot)
        m_alarmSnapshot->RunPass(m_panel);
}

STDMETHODIMP AlarmMethods::IGetAlarmPath(BSTR* path)
{
    return Answer(path, [&] { return AlarmDocumentPath(); });
}

STDMETHODIMP AlarmMethods::ISaveAlarmInfo(BSTR alarmXml)
{
    return Guard([&] {
        KXCreateDirectoryPath(KXSiteDataDir(Site()));
        // A new file, so that a link in the place of the old one is not followed.
        DeleteFileW(AlarmDocumentPath().c_str());
        WriteAll(OpenFileHandle(AlarmDocumentPath(), GENERIC_WRITE, 0, CREATE_NEW), Ansi(alarmXml).Text());
    });
}

STDMETHODIMP AlarmMethods::IGetAlarmInfo(BSTR* info)
{
    return Answer(info, [&] {
        const FileHandle file = OpenFileHandle(AlarmDocumentPath(), GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
        return file ? std::optional(ReadUpTo(file, SIZE_MAX)) : std::nullopt;
    });
}

STDMETHODIMP AlarmMethods::IPlayAlarmSound()
{
    return Guard([] { PlaySoundW((com::ModuleFolder() + L"alarm.wav").c_str(), nullptr, SND_ASYNC | SND_NOWAIT); });
}
