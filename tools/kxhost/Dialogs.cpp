/*
 * A timer looks every 20 ms for visible dialogs of this thread and answers each one once, from a
 * queue that AnswerDialog fills. The modal dialog's own message loop runs the timer, so this works
 * while the caller is blocked. Calls, timer and dialogs must therefore share one thread, and the
 * state needs no lock.
 */
#include "kxhost/Dialogs.h"

#include "os/win/Windows.h"

#include <dlgs.h>
#include <shlobj.h>

#include <deque>
#include <utility>

namespace {

constexpr UINT kLookEveryMs = 20;
constexpr wchar_t kAnsweredProperty[] = L"kxhost.answered";

struct Answer {
    int button = IDCANCEL;
    std::wstring text;
};

std::deque<Answer> g_answers;
std::wstring g_titles;

// For the folder dialog, TRUE says that the text is a path and not an item identifier list.
void Enter(HWND dialog, const std::wstring& text)
{
    // Which of the two a file dialog has depends on how it was asked for. The folder dialog has neither.
    const bool named = SetDlgItemTextW(dialog, edt1, text.c_str()) | SetDlgItemTextW(dialog, cmb13, text.c_str());
    if (!named)
        SendMessageW(dialog, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(text.c_str()));
}

BOOL CALLBACK AnswerIfDialog(HWND window, LPARAM)
{
    const bool isDialog = GetClassWord(window, GCW_ATOM) == reinterpret_cast<uintptr_t>(WC_DIALOG);
    if (!isDialog || !IsWindowVisible(window) || GetPropW(window, kAnsweredProperty))
        return TRUE;
    // Marked before any answer is taken, so that a later look, even one during the messages below,
    // does not answer it again.
    SetPropW(window, kAnsweredProperty, window);

    wchar_t title[MAX_PATH]{};
    GetWindowTextW(window, title, MAX_PATH);
    g_titles.append(g_titles.empty() ? L"" : L",").append(title);

    Answer answer;
    if (!g_answers.empty()) {
        answer = std::move(g_answers.front());
        g_answers.pop_front();
    }
    if (!answer.text.empty())
        Enter(window, answer.text);
    // Posted, so the dialog handles the button after this callback has returned.
    PostMessageW(window, WM_COMMAND, WPARAM(answer.button), 0);
    return TRUE;
}

void CALLBACK LookForDialogs(HWND, UINT, UINT_PTR, DWORD)
{
    EnumThreadWindows(GetCurrentThreadId(), &AnswerIfDialog, 0);
}

} // namespace

void AnswerDialog(int button, std::wstring text)
{
    static UINT_PTR timer = 0;
    // The id from the first call makes later calls restart that timer and not add another.
    timer = SetTimer(nullptr, timer, kLookEveryMs, &LookForDialogs);
    g_answers.push_back({button, std::move(text)});
}

std::wstring TakeDialogTitles()
{
    return std::exchange(g_titles, {});
}

void ForgetAnswers()
{
    g_answers.clear();
}
