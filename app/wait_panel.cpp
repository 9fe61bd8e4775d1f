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

QString FitCaption(const QString& caption, int captionWidth, int panelWidth) {
    if (captionWidth <= panelWidth) return caption;
    const qint64 keep = qint64(caption.size()) * panelWidth / captionWidth - 5;
    return caption.left(std::max<qint64>(keep, 0)) + QStringLiteral("...");
}

void ShowWaitPanel(QLabel* Panel, QWidget* Form, QProgressBar* Bar, quint8 Mode, int Max, int Position, bool Focus) {
    if (Mode == 1) {
        setDefaultCursor();
        Panel->hide();
        return;
    }
    if (Mode != 0) return;

    setHourglass();

    // Measured against the panel's width before it is resized below.
    const QString caption = Panel->text();
    Panel->setText(FitCaption(caption, QFontMetrics(Form->font()).horizontalAdvance(caption), Panel->width()));

    if (Panel->parentWidget() != Form) Panel->setParent(Form);
    Panel->resize(wait_panel::width, wait_panel::height);
    Panel->raise();

    // The outer size of the form, frame and title bar included; C++ division truncates toward
    // zero like the placement rule wants.
    const QSize outer = Form->frameGeometry().size();
    Panel->move((outer.width() - Panel->width()) / 2, (outer.height() - 2 * Panel->height()) / 2);

    Bar->setGeometry(wait_panel::barLeft, Panel->height() - 2 * wait_panel::barHeight,
                     Panel->width() - 2 * wait_panel::barLeft, wait_panel::barHeight);
    // Position first, clamped to the range the bar has until the new maximum is set.
    Bar->setValue(std::clamp(Position, Bar->minimum(), std::max(Bar->minimum(), Bar->maximum())));
    Bar->setMaximum(Max);
    Bar->setVisible(qint64(Max) + Position > 0);

    Panel->show();
    Panel->repaint();

    // A panel that cannot take the focus (its window not shown yet) is no error.
    if (Focus) Panel->setFocus(Qt::OtherFocusReason);
}

bool FormExists(const QObject* Form) {
    if (!Form) return false;
    const QMetaObject* wanted = Form->metaObject();
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(),
                       [wanted](const QWidget* w) { return w->metaObject()->inherits(wanted); });
}

}  // namespace velka::app
