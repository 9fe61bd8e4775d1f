// A Ui for tests: records every message, question and wait-panel call, answers questions with
// a preset answer, and runs an optional hook when the core lets events run.
#pragma once

#include "util/ui.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace velka::test {

class RecordingUi : public Ui {
public:
    void showWaitPanel(const QString& caption, int max, int position) override {
        panelVisible = true;
        panelMax = max;
        panelPosition = position;
        calls << QStringLiteral("show %1 %2 %3").arg(caption).arg(max).arg(position);
    }
    void advanceWaitPanel() override { ++panelPosition; }
    void hideWaitPanel() override {
        panelVisible = false;
        calls << QStringLiteral("hide");
    }
    void processEvents() override {
        ++eventRounds;
        if (onProcessEvents) onProcessEvents();
    }
    void message(Icon, const QString& text) override { messages << text; }
    Answer question(const QString& text, Answer) override {
        questions << text;
        return answer;
    }
    void splashText(const QString& text) override { splash = text; }
    void requestOrderlyClose() override { ++closeRequests; }

    QStringList calls;
    QStringList messages;
    QStringList questions;
    QString splash;
    Answer answer = Answer::no;
    bool panelVisible = false;
    int panelMax = 0;
    int panelPosition = 0;
    int eventRounds = 0;
    int closeRequests = 0;
    std::function<void()> onProcessEvents;
};

}  // namespace velka::test
