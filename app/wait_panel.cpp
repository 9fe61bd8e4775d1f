#include "app/wait_panel.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QProgressBar>
#include <QWidget>

#include <algorithm>

namespace velka::app {

namespace {

// The screen cursor is one setting, not a stack: a second show keeps one hourglass and one
// hide brings the default back.
void setHourglass() {
    if (QApplication::overrideCursor())
        QApplication::changeOverrideCursor(Qt::WaitCursor);
    else
        QApplication::setOverrideCursor(Qt::WaitCursor);
}

void setDefaultCursor() {
    while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
}

}  // namespace

QString fitCaption(const QString& caption, int captionWidth, int panelWidth) {
    if (captionWidth <= panelWidth) return caption;
    const qint64 keep = qint64(caption.size()) * panelWidth / captionWidth - 5;
    return caption.left(std::max<qint64>(keep, 0)) + QStringLiteral("...");
}

void showWaitPanelOn(QLabel* panel, QWidget* form, QProgressBar* bar, WaitPanelMode mode, int max, int position,
                     PanelFocus focus) {
    if (mode == WaitPanelMode::hide) {
        setDefaultCursor();
        panel->hide();
        return;
    }
    if (mode != WaitPanelMode::show) return;

    setHourglass();

    // Measured against the panel's width before it is resized below.
    const QString caption = panel->text();
    panel->setText(fitCaption(caption, QFontMetrics(form->font()).horizontalAdvance(caption), panel->width()));

    if (panel->parentWidget() != form) panel->setParent(form);
    panel->resize(wait_panel::width, wait_panel::height);
    panel->raise();

    // The outer size of the form, frame and title bar included; C++ division truncates toward
    // zero like the placement rule wants.
    const QSize outer = form->frameGeometry().size();
    panel->move((outer.width() - panel->width()) / 2, (outer.height() - 2 * panel->height()) / 2);

    bar->setGeometry(wait_panel::barLeft, panel->height() - 2 * wait_panel::barHeight,
                     panel->width() - 2 * wait_panel::barLeft, wait_panel::barHeight);
    // Position first, clamped to the range the bar has until the new maximum is set.
    bar->setValue(std::clamp(position, bar->minimum(), std::max(bar->minimum(), bar->maximum())));
    bar->setMaximum(max);
    bar->setVisible(qint64(max) + position > 0);

    panel->show();
    panel->repaint();

    // A panel that cannot take the focus (its window not shown yet) is no error.
    if (focus == PanelFocus::take) panel->setFocus(Qt::OtherFocusReason);
}

bool windowOfClassIsOpen(const QObject* probe) {
    if (!probe) return false;
    const QMetaObject* wanted = probe->metaObject();
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(),
                       [wanted](const QWidget* w) { return w->metaObject()->inherits(wanted); });
}

}  // namespace velka::app
