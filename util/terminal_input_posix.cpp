/*
 * Switches off the terminal's echo for an object's lifetime, keeping the old settings as raw bytes
 * in the object.
 */
#include <termios.h>
#include <unistd.h>

#include <cstring>

#include "util/terminal_input.h"

namespace velka {

static_assert(sizeof(termios) <= sizeof(unsigned long) * 16, "HiddenTyping::saved_ holds a termios");

bool standardInputIsTerminal() { return isatty(STDIN_FILENO) != 0; }

HiddenTyping::HiddenTyping() {
    termios saved{};
    // Fails when the input is no terminal; `changed_` stays false and the destructor then restores
    // nothing.
    if (tcgetattr(STDIN_FILENO, &saved) != 0) return;
    std::memcpy(saved_, &saved, sizeof saved);
    termios silent = saved;
    silent.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    // TCSAFLUSH also discards input typed but not yet read.
    changed_ = tcsetattr(STDIN_FILENO, TCSAFLUSH, &silent) == 0;
}

HiddenTyping::~HiddenTyping() {
    if (!changed_) return;
    termios saved{};
    std::memcpy(&saved, saved_, sizeof saved);
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
}

}  // namespace velka
