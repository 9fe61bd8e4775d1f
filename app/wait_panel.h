// The "Please wait" box and the form-class probe of the desktop program. ShowWaitPanel turns a
// plain panel of a form into the box a run shows while it imports: it fits the caption, sizes
// and places the panel over the form, lays out the bar and switches the screen cursor to the
// hourglass (mode 0), or restores the cursor and hides the panel (mode 1). Neither function
// owns anything or raises.
#pragma once

#include <QtGlobal>

class QLabel;
class QObject;
class QProgressBar;
class QString;
class QWidget;

namespace velka::app {

namespace wait_panel {
inline constexpr int width = 300;
inline constexpr int height = 100;
inline constexpr int barLeft = 10;
inline constexpr int barHeight = 10;
}  // namespace wait_panel

// Mode 0 shows, 1 hides, any other value does nothing. `Panel`'s text is the message shown;
// `Form` is the window it is placed on; the bar is visible only when Max + Position > 0.
// With Focus the panel tries to take the keyboard focus.
void ShowWaitPanel(QLabel* Panel, QWidget* Form, QProgressBar* Bar, quint8 Mode, int Max, int Position, bool Focus);

// The caption as it fits a panel `panelWidth` pixels wide when it measures `captionWidth`:
// unchanged when it fits, else its first K characters and "...", K = floor(length x
// panelWidth / captionWidth) - 5 (never below 0).
QString FitCaption(const QString& caption, int captionWidth, int panelWidth);

// True when an open top-level window is of `Form`'s class or a class derived from it; false
// for a null probe. Only the class of `Form` matters.
bool FormExists(const QObject* Form);

}  // namespace velka::app
