// The desktop program: splash, the setup view while no usable settings exist, main window, core
// session, event loop (app/desktop_program.h). Command line as the ERP's programs use it: the
// first argument "u" lets an outdated ERP database pass, the seventh names the settings profile.
// VELKA_HOME names the program folder.
#include "app/close_on_signal.h"
#include "app/desktop_program.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    velka::app::closeOnStopSignals();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("velkaconnector"));
    return velka::app::runDesktopProgram({QApplication::arguments().mid(1), {}});
}
