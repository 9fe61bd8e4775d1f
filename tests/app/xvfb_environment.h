// A real X server for the window tests that need focus changes or a system tray: Xvfb on a
// free display with a window manager (openbox) and a tray host (trayer), started before the
// QApplication of the test program (platform xcb) and ended after it. Where Xvfb is not
// installed every test skips with the reason; everything else that is missing fails.
#pragma once

#include <QString>

namespace velka::test {

// Empty when the X server and its helpers run; otherwise why the tests cannot run here.
const QString& xvfbSkipReason();

}  // namespace velka::test

// In each test of such a program: skip where no Xvfb is installed.
#define VELKA_REQUIRE_XVFB()                                                                                           \
    do {                                                                                                               \
        if (!::velka::test::xvfbSkipReason().isEmpty()) GTEST_SKIP() << ::velka::test::xvfbSkipReason().toStdString(); \
    } while (false)
