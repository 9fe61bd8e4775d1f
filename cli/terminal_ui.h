// The user interface of the command-line program: the wait panel becomes a progress bar on a
// terminal (a start and an end line per step when the output is not a terminal, unless they are
// turned off),
// messages go to stderr labelled "error:", "warning:" or "note:" (with a journald priority in
// front when stderr is the journal), questions are asked on stdin (answered with the default
// when there is no terminal). A stop asked for by SIGINT or SIGTERM in graceful mode
// (cli/graceful_stop.h) is the cancel request of the runs.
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
    bool cancelRequested() const override;

    // Writes `text` as one line on stderr, with the priority of `icon` in front in journal mode.
    void line(Icon icon, const QString& text);
    // Lines on stderr start with "<3>", "<4>" or "<6>" (error, warning, information).
    void setJournalPriorities(bool on) { journal_ = on; }
    // No progress lines when the output is not a terminal (a service's log stays readable).
    void setProgressOnlyOnTerminal(bool on) { progressOnlyOnTerminal_ = on; }
    // No progress and no notes (errors and warnings still show); commands print a run's summary
    // only when it failed.
    void setQuiet(bool on) { quiet_ = on; }
    bool quiet() const { return quiet_; }
    // A run's summary goes to stdout as JSON instead of text.
    void setJsonSummary(bool on) { jsonSummary_ = on; }
    bool jsonSummary() const { return jsonSummary_; }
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
    bool journal_ = false;
    bool progressOnlyOnTerminal_ = false;
    bool quiet_ = false;
    bool jsonSummary_ = false;
    bool startShown_ = false;  // the start line of the step shown (no terminal)
    bool endShown_ = false;    // and its end line
    QElapsedTimer lastDraw_;
};

}  // namespace velka::cli
