/*
 * Draws the tray picture for a state and keeps the icon, its tool tip and the stored state in
 * step. The constructor builds the menu first, then the icon, and sets the idle state before
 * showing the icon, so that it never appears without a picture. Later changes go through
 * setState(), which draws the picture again at six sizes.
 */
#include "app/tray_icon.h"

#include <QAction>
#include <QMenu>
#include <QPainter>
#include <QSystemTrayIcon>

namespace velka::app {

using namespace Qt::Literals::StringLiterals;

namespace {

// The program's initials on a disc whose colour is the state: blue idle, amber running, red
// failed. Drawn, so that no picture file has to ship.
QIcon stateIcon(TrayIcon::State state) {
    // Indexed by the enum's value, so the order must stay that of TrayIcon::State.
    const QColor colours[] = {QColor(0x1f, 0x5f, 0x9f), QColor(0xd0, 0x8a, 0x00), QColor(0xb0, 0x10, 0x10)};
    QIcon icon;
    for (const int size : {16, 22, 24, 32, 48, 64}) {
        QPixmap picture(size, size);
        picture.fill(Qt::transparent);
        QPainter p(&picture);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(colours[static_cast<int>(state)]);
        // Half a pixel inside the edge, so that the smoothed rim is not cut off.
        p.drawEllipse(QRectF(0.5, 0.5, size - 1, size - 1));
        QFont font = p.font();
        font.setPixelSize(size * 9 / 20);
        font.setBold(true);
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(QRectF(0, 0, size, size), Qt::AlignCenter, u"VC"_s);
        icon.addPixmap(picture);
    }
    return icon;
}

}  // namespace

TrayIcon::TrayIcon(QObject* parent) : QObject(parent) {
    // A QMenu takes only a widget as parent, and setContextMenu() does not take ownership, so the
    // destructor deletes it.
    menu = new QMenu;
    menu->setObjectName(u"tray_menu"_s);
    syncDocsAction = menu->addAction(u"Sync docs"_s);
    syncProductsAction = menu->addAction(u"Sync products"_s);
    menu->addSeparator();
    showWindowAction = menu->addAction(u"Show window"_s);
    quitAction = menu->addAction(u"Quit"_s);

    icon = new QSystemTrayIcon(this);
    icon->setContextMenu(menu);
    setState(State::idle, u"QWT systens - OKTI SQL sync"_s);
    icon->show();
}

TrayIcon::~TrayIcon() {
    icon->hide();
    delete menu;
}

void TrayIcon::setState(State state, const QString& toolTip) {
    state_ = state;
    icon->setIcon(stateIcon(state));
    icon->setToolTip(toolTip);
}

void TrayIcon::notify(const QString& title, const QString& text, State kind) {
    icon->showMessage(title, text, kind == State::failed ? QSystemTrayIcon::Critical : QSystemTrayIcon::Information,
                      10000);
}

}  // namespace velka::app
