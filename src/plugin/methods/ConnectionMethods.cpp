#include "plugin/methods/ConnectionMethods.h"

#include "kxbase/KXCallback.h"

void CallBackObj::OnConnectState(void*, KXEvent state, void*, intptr_t)
{
    m_control.Post(kMsgConnectState, 0, LPARAM(state));
}

STDMETHODIMP ConnectionMethods::ISetConnection(BSTR url)
{
    return ISetConnectionExt(url, nullptr, nullptr);
}

STDMETHODIMP ConnectionMethods::ISetConnectionExt(BSTR url, BSTR encryptKey, BSTR decryptKey)
{
    return Guard([&] {
        if (m_connection)
            return;
        KXCore_CreatePlugin(m_connection, Ansi(url), Ansi(encryptKey), Ansi(decryptKey));
        KXCore_PluginAddStateListener(m_connection, &m_callback, KXCallback<&CallBackObj::OnConnectState>);
    });
}

void ConnectionMethods::ReleaseConnection()
{
    KXCore_PluginRemoveStateListener(m_connection, &m_callback, KXCallback<&CallBackObj::OnConnectState>);
    KXCore_DestroyPlugin(m_connection);
}
