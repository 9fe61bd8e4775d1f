// The desktop program from the splash to the end of its event loop: the setup view while the
// data folder's settings name no usable database (or the ERP database cannot be opened with
// them), then the core, the main window, its first installation checks and the event loop.
// A missing or broken setting never ends the program: the setup view says what is wrong and
// where, and stays until it is corrected or the user quits.
#pragma once

#include <QStringList>

namespace velka::app {

struct DesktopOptions {
    QStringList arguments;  // the ERP's command line, without the program's name
    QString dataFolder;     // empty: the usual rule (VELKA_HOME, the user's data folder ...)
};

// Requires: a QApplication. Returns the exit status (0 when the user quit or a stop signal
// ended it).
int runDesktopProgram(const DesktopOptions& options);

}  // namespace velka::app
