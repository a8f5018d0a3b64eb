// The DLL's entry and exports.
#include "plugin/com/Registrar.h"
#include "plugin/control/MainWindow.h"
#include "plugin/resources/Resources.h"
#include "plugin/storage/PageSite.h"

namespace {

// Registers the one class and the type library, for the machine until it is told otherwise.
class CKXPluginModule {
public:
    // Has to be called before registering or unregistering, which both read the scope. It stays
    // set while the DLL is loaded, because g_module is a global.
    void SetPerUserRegistration() { m_scope = com::RegistryScope::User; }

    HRESULT RegisterServer() const
    {
        // Stops at the first failure and leaves what is registered so far; DllInstall is the
        // caller that then undoes it.
        for (int script : {IDR_MODULE_SCRIPT, IDR_CONTROL_SCRIPT}) {
            if (const HRESULT result = com::RegisterScript(script, Replacements(), m_scope); FAILED(result))
                return result;
        }
        return com::RegisterModuleTypeLibrary(m_scope);
    }

    HRESULT UnregisterServer() const
    {
        // Runs in the reverse order of registration, so the control's entries go before the
        // module's.
        for (int script : {IDR_CONTROL_SCRIPT, IDR_MODULE_SCRIPT}) {
            if (const HRESULT result = com::UnregisterScript(script, Replacements(), m_scope); FAILED(result))
                return result;
        }
        return com::UnregisterModuleTypeLibrary(m_scope);
    }

private:
    static void AddCommonRGSReplacements(RegistryReplacements& replacements)
    {
        replacements[L"APPID"] = L"{D3B85F07-2A6E-4C19-97E4-B1F0628A3C5D}";
    }

    static RegistryReplacements Replacements()
    {
        // The status comes from the control's own constant, so the registered number cannot drift
        // from the code.
        RegistryReplacements replacements{{L"OLEMISC", std::to_wstring(com::OleControl::kMiscStatus)}};
        AddCommonRGSReplacements(replacements);
        return replacements;
    }

    com::RegistryScope m_scope = com::RegistryScope::Machine;
};

CKXPluginModule g_module;

com::Object* CreateControl(IUnknown* outer)
{
    return new CMainWindow(outer);
}

} // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD, void*)
{
    // Runs for thread notices as well as for loading, and then just stores the same instance
    // again.
    com::SetModuleInstance(instance);
    return TRUE;
}

STDAPI DllCanUnloadNow()
{
    // S_FALSE keeps the DLL loaded while something in it is still in use.
    return com::IsModuleLocked() ? S_FALSE : S_OK;
}

STDAPI DllGetClassObject(REFCLSID classId, REFIID iid, void** out)
{
    // Clears the result before anything can fail, so a refused class leaves null in it.
    if (FAILED(com::Give(out, nullptr)))
        return E_POINTER;
    if (classId != __uuidof(MainWindow))
        return CLASS_E_CLASSNOTAVAILABLE;
    // QueryInterface gives the caller a reference of its own, which keeps the factory alive after
    // this call.
    return com::Guard([&] { return com::MakeClassFactory(&CreateControl)->QueryInterface(iid, out); });
}

STDAPI DllRegisterServer()
{
    return com::Guard([] { return g_module.RegisterServer(); });
}

STDAPI DllUnregisterServer()
{
    return com::Guard([] { return g_module.UnregisterServer(); });
}

// regsvr32 /i:user, or /i:"sites=https://nvr.example https://b.example" to install the administrator's list of the
// sites that may use the control (regsvr32 /u /n /i:sites removes it again).
STDAPI DllInstall(BOOL install, const wchar_t* commandLine)
{
    constexpr std::wstring_view kSites = L"sites";
    // A null command line becomes an empty literal, so line.data() ends in a zero in both cases,
    // as _wcsicmp below needs.
    const std::wstring_view line = commandLine ? commandLine : L"";
    // Compares just the first five characters, without regard to case. This branch returns by
    // itself: handling the list neither registers nor unregisters the control.
    if (line.size() >= kSites.size() && _wcsnicmp(line.data(), kSites.data(), kSites.size()) == 0) {
        // In sites=a the equals sign is at 5, so the list starts at 6. For sites= the start equals
        // the length, which gives an empty list.
        const std::wstring_view list = line.substr(std::min(line.find(L'=') + 1, line.size()));
        return com::Guard([&] { return HRESULT(KXInstallSiteList(install ? std::wstring(list) : L"")); });
    }
    // The scope is set before the choice below, so that an uninstall for the user looks where the
    // install for the user wrote.
    if (_wcsicmp(line.data(), L"user") == 0)
        g_module.SetPerUserRegistration();
    if (!install)
        return DllUnregisterServer();
    const HRESULT result = DllRegisterServer();
    // Takes back a registration that stopped halfway, and still returns the failure that stopped
    // it.
    if (FAILED(result))
        DllUnregisterServer();
    return result;
}
