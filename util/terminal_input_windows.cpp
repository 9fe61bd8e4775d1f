/*
 * Hides console typing by clearing one flag of the input mode, and puts the whole old mode back
 * afterwards.
 */
#include <windows.h>

#include "util/terminal_input.h"

namespace velka {

bool standardInputIsTerminal() {
    DWORD mode = 0;
    // The call fails for a file or a pipe, so its success is the answer.
    return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != FALSE;
}

HiddenTyping::HiddenTyping() {
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode = 0;
    if (!GetConsoleMode(input, &mode)) return;
    saved_[0] = mode;
    changed_ = SetConsoleMode(input, mode & ~DWORD(ENABLE_ECHO_INPUT)) != FALSE;
}

HiddenTyping::~HiddenTyping() {
    if (changed_) SetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), DWORD(saved_[0]));
}

}  // namespace velka
