// The standard input when it is a terminal (a console on Windows): whether it is one, and
// typing that is not shown, for passwords.
#pragma once

namespace velka {

// True when the standard input is a terminal, not a file or a pipe.
bool standardInputIsTerminal();

// While it lives, what is typed on the terminal of the standard input is not shown; the
// terminal is put back as it was when it goes. Does nothing when the input is no terminal.
class HiddenTyping {
public:
    HiddenTyping();
    ~HiddenTyping();
    HiddenTyping(const HiddenTyping&) = delete;
    HiddenTyping& operator=(const HiddenTyping&) = delete;

private:
    bool changed_ = false;
    unsigned long saved_[16] = {};  // the terminal's settings as they were (termios, console mode)
};

}  // namespace velka
