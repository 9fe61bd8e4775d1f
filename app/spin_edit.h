// A spin edit whose text is free: the spin buttons and arrow keys keep to [minimum, maximum],
// but a value set from outside (a "45" read from a settings file, even "x") stays as it is
// written. The minutes fields of the main window read their text, not a clamped number.
#pragma once

#include <QAbstractSpinBox>

namespace velka::app {

class SpinEdit : public QAbstractSpinBox {
    Q_OBJECT
public:
    SpinEdit(int minimum, int maximum, QWidget* parent = nullptr);

    void setText(const QString& text);
    // The text as a whole number; 0 when it is not one.
    int value() const;
    int minimum() const { return minimum_; }
    int maximum() const { return maximum_; }

    void stepBy(int steps) override;
    QSize sizeHint() const override;

Q_SIGNALS:
    // Emitted whenever the text changes, from the keyboard, the spin buttons or setText().
    void textChanged(const QString& text);

protected:
    StepEnabled stepEnabled() const override;
    // Typing accepts whole numbers only; texts set from outside are not checked.
    QValidator::State validate(QString& input, int& pos) const override;

private:
    int minimum_;
    int maximum_;
};

}  // namespace velka::app
