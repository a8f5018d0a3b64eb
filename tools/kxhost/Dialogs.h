// Plays the user's part in the modal dialogs of this thread, during which a script cannot run.
#pragma once

#include <string>

// The next dialog that has no answer yet gets the text, as its file name or its folder, and then that button (IDOK and
// so on). From the first call on, dialogs for which no answer is left are cancelled.
void AnswerDialog(int button, std::wstring text);
// The titles of the dialogs since the last call, joined by commas.
std::wstring TakeDialogTitles();
// Drops the answers that no dialog has taken.
void ForgetAnswers();
