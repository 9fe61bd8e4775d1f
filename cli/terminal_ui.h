// The user interface of the command-line program: the wait panel becomes a progress bar on a
// terminal (plain progress lines when the output is not a terminal), messages go to stderr,
// questions are asked on stdin (answered with the default when there is no terminal).
#pragma once

#include "util/ui.h"

#include <QElapsedTimer>
#include <QString>
#include <cstdio>

namespace velka::cli {

class TerminalUi : public Ui {
public:
    explicit TerminalUi(std::FILE* out = stderr);

    void showWaitPanel(const QString& caption, int max, int position) override;
    void advanceWaitPanel() override;
    void hideWaitPanel() override;
    void processEvents() override;
    void message(Icon icon, const QString& text) override;
    Answer question(const QString& text, Answer defaultAnswer) override;

    // The name of the step shown before the bar ("customers", "orders" ...).
    void setStep(const QString& step) { step_ = step; }

private:
    void draw(bool force);

    std::FILE* out_;
    bool terminal_;
    QString step_;
    int max_ = 0;
    int position_ = 0;
    bool visible_ = false;
    QElapsedTimer lastDraw_;
};

}  // namespace velka::cli
