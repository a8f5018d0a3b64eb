// kxhost [--url URL [--by services|moniker]] SCRIPT.js [ARG...]: shows the control in a window and runs a JScript file
// against it, as a web page would. With a URL the control learns that it is on that page, by the browser's services
// (the default) or by the container's moniker.
// What the script can use is listed in Helpers.cpp.
#include "kxhost/Helpers.h"
#include "kxhost/Script.h"
#include "kxhost/Stage.h"
#include "os/CodePage.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

enum ExitCode { kFailure = 1, kUsage = 2, kCrash = 3 };

// A crash must end a test, not wait in a dialog for someone to close it.
LONG WINAPI OnCrash(EXCEPTION_POINTERS* exception)
{
    const EXCEPTION_RECORD& record = *exception->ExceptionRecord;
    std::fprintf(stderr, "kxhost: exception %08lx at %p; Talmora.dll is at %p\n", record.ExceptionCode,
                 record.ExceptionAddress, static_cast<void*>(GetModuleHandleW(L"Talmora.dll")));
    std::fflush(stderr);
    TerminateProcess(GetCurrentProcess(), kCrash);
    return EXCEPTION_EXECUTE_HANDLER;
}

std::wstring ReadScript(const std::wstring& path)
{
    std::ifstream file(std::filesystem::path(path), std::ios::binary);
    if (!file)
        throw std::runtime_error("cannot read " + os::WideToUtf8(path));
    return os::Utf8ToWide(std::string(std::istreambuf_iterator<char>(file), {}));
}

int Run(const std::wstring& scriptPath, std::vector<std::wstring> arguments, const PageAddress& page)
{
    const std::wstring text = ReadScript(scriptPath);
    Host host;
    host.CreateControl(std::nullopt, Embedding::Quick, page);
    const auto helpers = KXMake<Helpers>(host, std::move(arguments), page);
    const bool succeeded =
        RunScript({Helpers::kPrelude, text}, *helpers, [&] { return helpers->ExitCode().has_value(); });
    host.DestroyAll();
    return helpers->ExitCode().value_or(succeeded ? 0 : kFailure);
}

} // namespace

int wmain(int count, wchar_t** words)
{
    // Before anything that may wait: the DLL, COM and the display.
    TellStage("started");
    PageAddress page;
    int first = 1;
    for (; first + 1 < count && std::wstring_view(words[first]).starts_with(L"--"); first += 2) {
        const std::wstring_view option = words[first];
        if (option == L"--url")
            page = {words[first + 1], page.way == PageWay::None ? PageWay::Services : page.way};
        else if (option == L"--by")
            page.way = PageWayNamed(words[first + 1]);
        else
            break;
    }
    if (first >= count || (page.url.empty() && page.way != PageWay::None)) {
        std::fputs("usage: kxhost [--url URL [--by services|moniker]] SCRIPT.js [ARG...]\n", stderr);
        return kUsage;
    }
    SetUnhandledExceptionFilter(&OnCrash);
    OleInitialize(nullptr);
    int code = kFailure;
    try {
        code = Run(words[first], {words + first + 1, words + count}, page);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "kxhost: %s\n", error.what());
    }
    OleUninitialize();
    return code;
}
