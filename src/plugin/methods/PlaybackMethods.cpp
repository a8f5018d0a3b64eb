#include "plugin/methods/PlaybackMethods.h"

#include "plugin/text/PlaybackXml.h"

STDMETHODIMP PlaybackMethods::IStartViewFile(LONG, BSTR)
{
    return E_NOTIMPL;
}

STDMETHODIMP PlaybackMethods::IPlayFile(LONG, BSTR)
{
    return E_NOTIMPL;
}

STDMETHODIMP PlaybackMethods::IPlaybackPause(LONG)
{
    return E_NOTIMPL;
}

STDMETHODIMP PlaybackMethods::IPlaybackResume(LONG)
{
    return E_NOTIMPL;
}

STDMETHODIMP PlaybackMethods::IPlaybackSpeed(LONG, LONG)
{
    return E_NOTIMPL;
}

STDMETHODIMP PlaybackMethods::IPlaybackStep(LONG)
{
    return E_NOTIMPL;
}

STDMETHODIMP PlaybackMethods::ISetPlaybackMode(LONG, LONG, LONG*)
{
    return E_NOTIMPL;
}

STDMETHODIMP PlaybackMethods::IPlaybackSeekTime(LONG, LONG)
{
    return E_NOTIMPL;
}

STDMETHODIMP PlaybackMethods::IPlaybackGetTime(LONG, LONG*)
{
    return E_NOTIMPL;
}

STDMETHODIMP PlaybackMethods::IGetPlaybackPos(LONG, double*)
{
    return E_NOTIMPL;
}

STDMETHODIMP PlaybackMethods::ISetPlaybackPos(LONG, double)
{
    return E_NOTIMPL;
}

STDMETHODIMP PlaybackMethods::IStartSync(LONG)
{
    return E_NOTIMPL;
}

STDMETHODIMP PlaybackMethods::IStopSync()
{
    return E_NOTIMPL;
}

STDMETHODIMP PlaybackMethods::IGetSyncState(LONG*)
{
    return E_NOTIMPL;
}

STDMETHODIMP PlaybackMethods::IGetFileTime(LONG, BSTR*)
{
    return E_NOTIMPL;
}

STDMETHODIMP PlaybackMethods::ITransformToPlaybackXml(BSTR data, LONG h264Plus, LONG h265Plus, LONG type, BSTR* xml)
{
    return Answer(xml, [&]() -> std::optional<std::string> {
        if (!data)
            return std::nullopt;
        return TransformToPlaybackXml(Ansi(data).Text(), type != 0, {h264Plus != 0, h265Plus != 0});
    });
}
