#include "plugin/text/PreviewStreams.h"

#include "kxbase/KXText.h"
#include "plugin/text/PageTexts.h"

#include <algorithm>

namespace {

constexpr int kMainStream = 1;
constexpr int kSubStream = 2;

int StreamOf(const std::string& url)
{
    int channel = 0;
    int stream = 0;
    KXParseStreamIds(url.c_str(), channel, stream);
    return stream;
}

} // namespace

void PreviewStreams::OnStarted(int view, const std::string& url)
{
    if (!IsTableView(view))
        return;
    m_views[view].url = url;
    m_views[view].stream = StreamOf(url);
}

void PreviewStreams::OnStopped(int view)
{
    OnStarted(view, {});
}

std::string PreviewStreams::OnSwitched(int view, const std::string& url)
{
    if (!IsTableView(view))
        return {};
    int channel = 0;
    KXParseStreamIds(url.c_str(), channel, m_views[view].stream);
    return KX_Format("%d:%d:%d", view, channel, m_views[view].stream);
}

void PreviewStreams::Swap(int first, int second)
{
    // Nothing is known of a picture that comes from beyond the table.
    View unknown;
    std::swap(IsTableView(first) ? m_views[first] : unknown, IsTableView(second) ? m_views[second] : unknown);
}

void PreviewStreams::SetAllUrls(int view, std::string commaSeparated)
{
    if (IsTableView(view))
        m_views[view].allUrls = std::move(commaSeparated);
}

std::optional<std::string> PreviewStreams::GetAllUrlItem(int view, int number) const
{
    std::string_view rest = IsTableView(view) ? m_views[view].allUrls : std::string_view();
    for (; number > 1 && !rest.empty(); --number)
        KX_TakeUntil(rest, ',');
    const std::string_view item = KX_TakeUntil(rest, ',');
    return item.empty() ? std::nullopt : std::optional<std::string>(item);
}

const PreviewStreams::SplitStream* PreviewStreams::FindSplitStreamEntry(int split) const
{
    const auto found = std::find_if(m_splitStreamTypes.begin(), m_splitStreamTypes.end(),
                                    [split](const SplitStream& entry) { return entry.split == split; });
    return found != m_splitStreamTypes.end() ? &*found : nullptr;
}

void PreviewStreams::AddSplitStreamType(int split, int streamType)
{
    if (FindSplitStreamEntry(split))
        return;
    if (const SplitStream* free = FindSplitStreamEntry(0))
        m_splitStreamTypes[size_t(free - m_splitStreamTypes.data())] = {split, streamType};
}

int PreviewStreams::GetSplitStreamType(int split) const
{
    const SplitStream* entry = FindSplitStreamEntry(split);
    return entry ? entry->streamType : kSubStream;
}

const PreviewStreams::View* PreviewStreams::Switchable(int view) const
{
    return m_previewMode && IsTableView(view) && !m_views[view].url.empty() ? &m_views[view] : nullptr;
}

std::optional<std::string> PreviewStreams::UrlForDoubleClick(int view, int split, bool enlarged) const
{
    const View* entry = Switchable(view);
    const auto mainUrl = GetAllUrlItem(view, kMainStream);
    if (!entry || split == 1 || !mainUrl)
        return std::nullopt;

    const int ownStream = StreamOf(entry->url);
    if (ownStream == kMainStream)
        return std::nullopt;
    if (enlarged)
        return entry->stream == kMainStream ? std::nullopt : mainUrl;
    if (entry->stream == ownStream || entry->stream == GetSplitStreamType(split))
        return std::nullopt;
    return entry->url;
}

std::optional<std::string> PreviewStreams::UrlForLayout(int view, int split) const
{
    const View* entry = Switchable(view);
    if (!entry)
        return std::nullopt;
    const int wanted = FindSplitStreamEntry(split) ? GetSplitStreamType(split) : StreamOf(entry->url);
    return wanted == entry->stream ? std::nullopt : GetAllUrlItem(view, wanted);
}
