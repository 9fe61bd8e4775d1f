/*
 * Keeps the line edit's text as the only state and derives the number from it on demand, so a text
 * that is no number survives until the user steps or types. Stepping reads value(), clamps the sum
 * and writes it back as text.
 */
#include "app/spin_edit.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionSpinBox>

#include <algorithm>

namespace velka::app {

SpinEdit::SpinEdit(int minimum, int maximum, QWidget* parent)
    : QAbstractSpinBox(parent), minimum_(minimum), maximum_(maximum) {
    // Set before the connection below, so construction emits no textChanged.
    setText(QString::number(minimum));
    connect(lineEdit(), &QLineEdit::textChanged, this, &SpinEdit::textChanged);
}

void SpinEdit::setText(const QString& text) { lineEdit()->setText(text); }

int SpinEdit::value() const {
    bool ok = false;
    const int number = text().toInt(&ok);
    return ok ? number : 0;
}

void SpinEdit::stepBy(int steps) {
    // The sum is 64-bit so that it cannot overflow. With a range of 1 to 60, "75" stepped down
    // gives 74, clamped to 60; "x" counts as 0, so stepping up gives 1.
    const qint64 next = std::clamp<qint64>(qint64(value()) + steps, minimum_, maximum_);
    setText(QString::number(next));
    selectAll();
}

QSize SpinEdit::sizeHint() const {
    // Room for the widest value of the range plus the buttons, as a QSpinBox measures it.
    ensurePolished();
    const QFontMetrics fm(font());
    const int textWidth =
        std::max(fm.horizontalAdvance(QString::number(minimum_)), fm.horizontalAdvance(QString::number(maximum_)));
    QStyleOptionSpinBox opt;
    initStyleOption(&opt);
    const QSize contents(textWidth + 8, lineEdit()->sizeHint().height());
    return style()->sizeFromContents(QStyle::CT_SpinBox, &opt, contents, this);
}

QAbstractSpinBox::StepEnabled SpinEdit::stepEnabled() const {
    StepEnabled enabled = StepNone;
    if (isReadOnly()) return enabled;
    // A value above the maximum can only step down, one below the minimum only up.
    if (value() < maximum_) enabled |= StepUpEnabled;
    if (value() > minimum_) enabled |= StepDownEnabled;
    return enabled;
}

QValidator::State SpinEdit::validate(QString& input, int& pos) const {
    Q_UNUSED(pos);
    // An empty text and a lone "-" pass too, so that a number can be deleted or begun; value()
    // reads both as 0.
    static const QRegularExpression wholeNumber(QStringLiteral("^-?[0-9]*$"));
    return wholeNumber.match(input).hasMatch() ? QValidator::Acceptable : QValidator::Invalid;
}

}  // namespace velka::app
