// The "Please wait" box and the form-class probe of the desktop program. showWaitPanelOn turns a
// plain panel of a form into the box a run shows while it imports: it fits the caption, sizes
// and places the panel over the form, lays out the bar and switches the screen cursor to the
// hourglass (show), or restores the cursor and hides the panel (hide). Neither function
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

enum class WaitPanelMode : quint8 { show = 0, hide = 1 };
enum class PanelFocus { take, leave };

// Shows or hides the panel; a mode of any other value does nothing. `panel`'s text is the
// message shown; `form` is the window it is placed on; the bar is visible only when
// max + position > 0. PanelFocus::take lets the panel try to take the keyboard focus.
void showWaitPanelOn(QLabel* panel, QWidget* form, QProgressBar* bar, WaitPanelMode mode, int max, int position,
                     PanelFocus focus);

// The caption as it fits a panel `panelWidth` pixels wide when it measures `captionWidth`:
// unchanged when it fits, else its first K characters and "...", K = floor(length x
// panelWidth / captionWidth) - 5 (never below 0).
QString fitCaption(const QString& caption, int captionWidth, int panelWidth);

// True when an open top-level window is of `probe`'s class or a class derived from it; false
// for a null probe. Only the class of `probe` matters.
bool windowOfClassIsOpen(const QObject* probe);

}  // namespace velka::app
