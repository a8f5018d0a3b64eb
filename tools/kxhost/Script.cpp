/*
 * Starts the JScript engine, connects it to a site and a single global object, then parses the
 * texts into it in order, so that later texts can use what earlier ones defined. The engine calls
 * back into the site to find the global object and to report errors. The site keeps a failure
 * flag, and the result joins that flag with the parser's own return codes.
 */
#include "kxhost/Script.h"

#include "os/CodePage.h"

#include <activscp.h>

namespace {

constexpr wchar_t kGlobalsName[] = L"host";

class ScriptSite final : public com::Implements<IActiveScriptSite> {
public:
    ScriptSite(IDispatch& globals, std::function<bool()> isEnding) : m_globals(globals), m_isEnding(std::move(isEnding))
    {
    }

    bool HasFailed() const { return m_failed; }

    STDMETHODIMP GetLCID(LCID*) override { return E_NOTIMPL; }
    STDMETHODIMP GetDocVersionString(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP OnScriptTerminate(const VARIANT*, const EXCEPINFO*) override { return S_OK; }
    STDMETHODIMP OnStateChange(SCRIPTSTATE) override { return S_OK; }
    STDMETHODIMP OnEnterScript() override { return S_OK; }
    STDMETHODIMP OnLeaveScript() override { return S_OK; }

    // The name is not looked at, as RunScript adds one item. A request for type information alone
    // is turned down.
    STDMETHODIMP GetItemInfo(LPCOLESTR, DWORD wanted, IUnknown** item, ITypeInfo** description) override
    {
        com::Give(description, nullptr);
        return wanted & SCRIPTINFO_IUNKNOWN ? com::GiveReference(item, &m_globals) : TYPE_E_ELEMENTNOTFOUND;
    }

    STDMETHODIMP OnScriptError(IActiveScriptError* error) override
    {
        // This comes first, so an error raised while the script is ending on purpose is neither
        // printed nor counted.
        if (m_isEnding())
            return S_OK;
        m_failed = true;
        EXCEPINFO exception{};
        ULONG line = 0;
        error->GetExceptionInfo(&exception);
        error->GetSourcePosition(nullptr, &line, nullptr);
        std::fprintf(stderr, "kxhost: line %lu: error 0x%08lx %s\n", line + 1, exception.scode,
                     os::WideToUtf8(com::TextOf(exception.bstrDescription)).c_str());
        // GetExceptionInfo hands these strings over to the caller, who must free them.
        for (BSTR text : {exception.bstrSource, exception.bstrDescription, exception.bstrHelpFile})
            SysFreeString(text);
        return S_OK;
    }

private:
    // Held as a plain reference, so the caller of RunScript keeps the object alive.
    IDispatch& m_globals;
    const std::function<bool()> m_isEnding;
    bool m_failed = false;
};

} // namespace

bool RunScript(const std::vector<std::wstring>& texts, IDispatch& globals, std::function<bool()> isEnding)
{
    CLSID jscript{};
    KXPtr<IActiveScript> engine;
    Check(CLSIDFromProgID(L"JScript", &jscript), "finding JScript");
    Check(CoCreateInstance(jscript, nullptr, CLSCTX_INPROC_SERVER, __uuidof(IActiveScript), com::Out(engine)),
          "starting JScript");

    const auto site = KXMake<ScriptSite>(globals, std::move(isEnding));
    const auto parser = com::Query<IActiveScriptParse>(engine.Get());
    Check(parser->InitNew(), "InitNew");
    Check(engine->SetScriptSite(site.Get()), "SetScriptSite");
    // The site must be in place by now, since the engine asks it for the object behind this name.
    // SCRIPTITEM_GLOBALMEMBERS lets scripts call the members without a prefix.
    Check(engine->AddNamedItem(kGlobalsName, SCRIPTITEM_ISVISIBLE | SCRIPTITEM_GLOBALMEMBERS), "AddNamedItem");
    Check(engine->SetScriptState(SCRIPTSTATE_STARTED), "SetScriptState");

    // Stops at the first text that fails, so the later ones do not run.
    const bool ran = std::all_of(texts.begin(), texts.end(), [&](const std::wstring& text) {
        return SUCCEEDED(parser->ParseScriptText(text.c_str(), nullptr, nullptr, nullptr, 0, 0, 0, nullptr, nullptr));
    });
    engine->Close();
    return ran && !site->HasFailed();
}
