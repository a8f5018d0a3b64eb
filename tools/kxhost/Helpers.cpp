// What a script has besides JScript. Where a CONTROL may be left out, the oldest one is meant.
//
//   control                         the oldest control; at the start it fills the window (960 x 540 at 40, 40)
//   on(NAME, FUNCTION[, CONTROL])   hears an event; "*" hears all, and gets the name before the arguments
//   args                            the words after the script's name
//   log(TEXT)                       a line on standard output
//   readLine()                      a line of standard input, or null at its end
//   sleep(MS), waitFor(FUNCTION[, MS]), waitForClose()
//                                   like readLine, these let events through; waitFor is false when time ran out
//   exit(CODE)                      ends the script
//   resize(WIDTH, HEIGHT), destroyWindow(), isOpen()
//   createControl(X, Y, WIDTH, HEIGHT[, "atl" | "registered" | ""[, URL[, "services" | "moniker"]]]),
//                                   with the page of the command line unless a URL is given; moveControl(CONTROL, X, Y,
//                                   WIDTH, HEIGHT),
//   destroyControl([CONTROL])
//   screenRect([CONTROL])           "x,y,width,height"
//   resultOf(CONTROL, METHOD, ARG...)   the HRESULT of a call
//   listMethods(CONTROL)            from the type library: "NAME:TYPE,TYPE NAME: ...", with the VARTYPEs of the
//                                   arguments
//   answerDialog(BUTTON[, TEXT]), dialogTitles(), forgetAnswers()
//                                   see Dialogs.h
//   sendMessage(CONTROL, MESSAGE, WPARAM, LPARAM)
//                                   a text is passed as its address
//   threadCount(), handleCount(), socketCount(), canUnloadNow()
//   handleKinds()                   how many handles of each type: "Event:7 Key:32 ..."
//   threadId()                      of the script's thread, which is the page's and its controls'
//   addressSpace()                  megabytes of the address space reserved or committed by Windows code
//   foreignRegions()                "BASE:SIZE ..." of what is reserved without Windows code having asked (Wine's
//                                   host side, and gaps)
#include "kxhost/Helpers.h"

#include "kxhost/Dialogs.h"
#include "kxhost/GdiObjects.h"
#include "kxhost/Probes.h"
#include "os/CodePage.h"

#include <iostream>
#include <thread>

const wchar_t* const Helpers::kPrelude = LR"(
    var args = [];
    while (argument(args.length) !== undefined)
        args.push(argument(args.length));

    function waitFor(condition, limit) {
        var end = new Date().getTime() + (limit === undefined ? 60000 : limit);
        while (!condition()) {
            if (new Date().getTime() >= end)
                return false;
            sleep(10);
        }
        return true;
    }

    function waitForClose() {
        waitFor(function () { return !isOpen(); }, Infinity);
    }
)";

namespace {

// A helper sees those that the script left out as empty.
constexpr size_t kLeastArguments = 7;

com::Variant Boolean(bool value)
{
    return com::Variant(value ? 1 : 0).As(VT_BOOL);
}

void Log(const std::wstring& text)
{
    // In one write, so that the control's own log cannot come between its parts.
    const std::string line = os::WideToUtf8(text) + '\n';
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), line.data(), DWORD(line.size()), &written, nullptr);
}

com::Variant ReadLine()
{
    std::string line;
    bool read = false;
    HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread reader([&] {
        read = bool(std::getline(std::cin, line));
        SetEvent(done);
    });
    PumpMessages(INFINITE, done);
    reader.join();
    CloseHandle(done);

    com::Variant end;
    end.vt = VT_NULL;
    return read ? com::Variant(os::Utf8ToWide(line)) : end;
}

RECT RectAt(const Arguments& arguments, size_t first)
{
    const int x = arguments[first].ToInt();
    const int y = arguments[first + 1].ToInt();
    return {x, y, x + arguments[first + 2].ToInt(), y + arguments[first + 3].ToInt()};
}

Embedding EmbeddingNamed(const std::wstring& name)
{
    if (name == L"atl")
        return Embedding::Atl;
    return name == L"registered" ? Embedding::Registered : Embedding::Quick;
}

HWND WindowOf(const HostedControl& control)
{
    HWND window = nullptr;
    Check(com::Query<IOleWindow>(control.Dispatch())->GetWindow(&window), "GetWindow");
    return window;
}

std::wstring ScreenRectOf(HWND window)
{
    RECT rect{};
    GetWindowRect(window, &rect);
    return std::to_wstring(rect.left) + L',' + std::to_wstring(rect.top) + L',' +
           std::to_wstring(rect.right - rect.left) + L',' + std::to_wstring(rect.bottom - rect.top);
}

LPARAM MessageParameter(const com::Variant& value)
{
    return value.vt == VT_BSTR ? reinterpret_cast<LPARAM>(value.bstrVal) : value.ToInt();
}

} // namespace

Helpers::Helpers(Host& host, std::vector<std::wstring> arguments, PageAddress page)
    : m_host(host), m_arguments(std::move(arguments)), m_page(std::move(page))
{
    AddBasics();
    AddControls();
    AddProbes();
}

template <class Function>
void Helpers::Add(const wchar_t* name, Function function)
{
    m_helpers.push_back({name, [function](const Arguments& arguments) -> com::Variant {
                             if constexpr (std::is_void_v<decltype(function(arguments))>)
                                 return function(arguments), com::Variant();
                             else
                                 return function(arguments);
                         }});
}

void Helpers::AddBasics()
{
    Add(L"log", [](const Arguments& in) { Log(in[0].ToText()); });
    Add(L"readLine", [](const Arguments&) { return ReadLine(); });
    Add(L"sleep", [](const Arguments& in) { PumpMessages(DWORD(std::max(in[0].ToInt(), 0))); });
    Add(L"argument", [this](const Arguments& in) {
        const auto index = size_t(in[0].ToInt());
        return index < m_arguments.size() ? com::Variant(m_arguments[index]) : com::Variant();
    });
    // OnCall turns this, and every later call, into an error that unwinds the script.
    Add(L"exit", [this](const Arguments& in) { m_exitCode = in[0].ToInt(); });
}

void Helpers::AddControls()
{
    Add(L"control", [this](const Arguments&) {
        return m_host.HasControls() ? com::Variant(m_host.Find(nullptr).Dispatch()) : com::Variant();
    });
    Add(L"on", [this](const Arguments& in) {
        if (in[1].vt != VT_DISPATCH)
            throw std::runtime_error("on needs a function");
        ControlOf(in[2]).Events().AddHandler(in[0].ToText(), KXRetain(in[1].pdispVal));
    });
    Add(L"createControl", [this](const Arguments& in) {
        const std::wstring url = in[5].ToText();
        const PageAddress page = url.empty() ? m_page : PageAddress{url, PageWayNamed(in[6].ToText())};
        return m_host.CreateControl(RectAt(in, 0), EmbeddingNamed(in[4].ToText()), page).Dispatch();
    });
    Add(L"moveControl", [this](const Arguments& in) { m_host.MoveControl(ControlOf(in[0]), RectAt(in, 1)); });
    Add(L"destroyControl", [this](const Arguments& in) { m_host.DestroyControl(ControlOf(in[0])); });
    Add(L"resize", [this](const Arguments& in) { m_host.Resize(in[0].ToInt(), in[1].ToInt()); });
    Add(L"destroyWindow", [this](const Arguments&) { m_host.DestroyFrame(); });
    Add(L"isOpen", [this](const Arguments&) { return Boolean(m_host.IsOpen()); });
}

void Helpers::AddProbes()
{
    Add(L"screenRect", [this](const Arguments& in) { return ScreenRectOf(WindowOf(ControlOf(in[0]))); });
    Add(L"resultOf", [this](const Arguments& in) {
        return CallDirectly(*ControlOf(in[0]).Dispatch(), in[1].ToText(), {in.begin() + 2, in.end()});
    });
    Add(L"listMethods", [this](const Arguments& in) { return ListMethods(*ControlOf(in[0]).Dispatch()); });
    Add(L"answerDialog", [](const Arguments& in) { AnswerDialog(in[0].ToInt(), in[1].ToText()); });
    Add(L"dialogTitles", [](const Arguments&) { return TakeDialogTitles(); });
    Add(L"forgetAnswers", [](const Arguments&) { ForgetAnswers(); });
    Add(L"sendMessage", [this](const Arguments& in) {
        SendMessageW(WindowOf(ControlOf(in[0])), UINT(in[1].ToInt()), WPARAM(MessageParameter(in[2])),
                     MessageParameter(in[3]));
    });
    Add(L"threadCount", [](const Arguments&) { return CountThreads(); });
    Add(L"threadId", [](const Arguments&) { return int(GetCurrentThreadId()); });
    Add(L"handleCount", [](const Arguments&) { return CountHandles(); });
    Add(L"handleKinds", [](const Arguments&) { return com::Variant(HandleKinds()); });
    Add(L"gdiObjectCount", [](const Arguments&) { return CountGdiObjects(); });
    Add(L"socketCount", [](const Arguments&) { return CountSockets(); });
    Add(L"addressSpace", [](const Arguments&) { return AddressSpaceMegabytes(); });
    Add(L"foreignRegions", [](const Arguments&) { return com::Variant(ForeignRegions()); });
    Add(L"canUnloadNow", [this](const Arguments&) { return Boolean(m_host.CanUnloadNow()); });
}

HostedControl& Helpers::ControlOf(const com::Variant& argument)
{
    return m_host.Find(argument.vt == VT_DISPATCH ? argument.pdispVal : nullptr);
}

STDMETHODIMP Helpers::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids)
{
    const auto found =
        std::find_if(m_helpers.begin(), m_helpers.end(), [&](const Helper& helper) { return helper.name == *names; });
    if (count != 1 || found == m_helpers.end())
        return DISP_E_UNKNOWNNAME;
    return com::Give(ids, DISPID(found - m_helpers.begin() + 1));
}

com::Variant Helpers::OnCall(DISPID id, const Arguments& arguments)
{
    Arguments padded = arguments;
    padded.resize(std::max(padded.size(), kLeastArguments));
    com::Variant result = m_exitCode ? com::Variant() : m_helpers.at(size_t(id - 1)).function(padded);
    if (m_exitCode)
        throw std::runtime_error("the script has called exit");
    return result;
}
