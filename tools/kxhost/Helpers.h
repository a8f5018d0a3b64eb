#pragma once

#include "kxhost/Host.h"

// The global names of a script.
class Helpers final : public SimpleDispatch {
public:
    // The helpers that are written in JScript.
    static const wchar_t* const kPrelude;

    Helpers(Host& host, std::vector<std::wstring> arguments, PageAddress page);

    // Once the script has called exit.
    std::optional<int> ExitCode() const { return m_exitCode; }

    STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override;

private:
    template <class Function>
    void Add(const wchar_t* name, Function function);
    void AddBasics();
    void AddControls();
    void AddProbes();
    HostedControl& ControlOf(const com::Variant& argument);
    com::Variant OnCall(DISPID id, const Arguments& arguments) override;

    struct Helper {
        std::wstring name;
        std::function<com::Variant(const Arguments&)> function;
    };

    Host& m_host;
    const std::vector<std::wstring> m_arguments;
    // That of the command line, for the controls that a script makes without one of their own.
    const PageAddress m_page;
    std::vector<Helper> m_helpers; // a DISPID is the position plus 1
    std::optional<int> m_exitCode;
};
