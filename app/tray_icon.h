// The program's icon in the desktop's system tray: its picture says idle, running or
// last-run-failed; its menu has Sync docs, Sync products, Show window and Quit; a click on it
// shows the window. Made only where a tray exists (QSystemTrayIcon::isSystemTrayAvailable).
// Owned by the main window; the actions are connected by the window.
#pragma once

#include <QObject>

class QAction;
class QMenu;
class QSystemTrayIcon;

namespace velka::app {

class TrayIcon : public QObject {
    Q_OBJECT
public:
    enum class State { idle, running, failed };

    explicit TrayIcon(QObject* parent);
    ~TrayIcon() override;

    void setState(State state, const QString& toolTip);
    State state() const { return state_; }
    // A notification bubble beside the icon.
    void notify(const QString& title, const QString& text, State kind);

    QSystemTrayIcon* icon;
    QMenu* menu;
    QAction* syncDocsAction;
    QAction* syncProductsAction;
    QAction* showWindowAction;
    QAction* quitAction;

private:
    State state_ = State::idle;
};

}  // namespace velka::app
