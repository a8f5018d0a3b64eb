#pragma once

#include "plugin/control/ControlBase.h"

#include <future>
#include <set>

// Two-way audio with a device.
class TalkMethods : public virtual ControlBase {
public:
    STDMETHODIMP ITalkStart(BSTR url, LONG* result) override;
    STDMETHODIMP ITalkStartEx(BSTR url, BSTR encryptKey, BSTR decryptKey, BSTR mediaKey, LONG* result) override;
    STDMETHODIMP ITalkSetKey(BSTR url, BSTR encryptKey, BSTR decryptKey, BSTR mediaKey) override;
    STDMETHODIMP ITalkStop(BSTR url) override;
    STDMETHODIMP IConvertToPCM(BSTR src, BSTR* data) override;

protected:
    TalkMethods();

    // Ends every talk that this control has started, when the window goes.
    void ReleaseTalk();

private:
    // Only one that a page of the control's site has started.
    void StopTalk(const std::string& url);

    std::set<std::string> m_talkUrls;
    // The first question to the sound devices of a process loads their driver, which may take half a second, so a
    // worker asks it as the control is made.
    std::future<void> m_soundDriverLoaded;
};
