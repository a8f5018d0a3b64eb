#pragma once

#include "kxhost/Dispatch.h"

// Hears a control's events, and calls the script's functions by the names that its type library gives them.
class EventSink final : public SimpleDispatch {
public:
    // Handlers of this name hear every event, and get its name before its arguments.
    static constexpr std::wstring_view kEveryEvent = L"*";

    explicit EventSink(IUnknown& control);

    REFIID EventInterface() const { return m_interface; }
    void AddHandler(std::wstring name, KXPtr<IDispatch> function)
    {
        m_handlers.emplace_back(std::move(name), function);
    }
    void ClearHandlers() { m_handlers.clear(); }

    STDMETHODIMP QueryInterface(REFIID iid, void** out) override;

private:
    com::Variant OnCall(DISPID id, const Arguments& arguments) override;

    IID m_interface{};
    KXPtr<ITypeInfo> m_description;
    std::vector<std::pair<std::wstring, KXPtr<IDispatch>>> m_handlers;
};
