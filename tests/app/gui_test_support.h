// Helpers of the window tests: a Ui that records and answers instead of showing dialogs, a
// connector link that records the activation steps and runs (its settings are the real
// "velka.ini" code over a scratch folder), and event-loop waits.
#pragma once

#include "app/connector_link.h"
#include "sync/sync_state.h"
#include "util/errors.h"
#include "util/ini_file.h"
#include "util/ui.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QStringList>
#include <functional>

namespace velka::test {

class ScriptedUi : public Ui {
public:
    void showWaitPanel(const QString& caption, int, int) override { calls << QStringLiteral("show ") + caption; }
    void advanceWaitPanel() override {}
    void hideWaitPanel() override { calls << QStringLiteral("hide"); }
    void processEvents() override { QCoreApplication::processEvents(); }
    void message(Icon, const QString& text) override {
        messages << text;
        if (onMessage) onMessage();
    }
    Answer question(const QString& text, Answer defaultAnswer) override {
        questions << text;
        defaults << defaultAnswer;
        return answer;
    }

    QStringList calls;
    QStringList messages;
    QStringList questions;
    QList<Answer> defaults;
    Answer answer = Answer::no;
    std::function<void()> onMessage;
};

class RecordingLink : public app::ConnectorLink {
public:
    explicit RecordingLink(QString dataFolder) : cur_(std::move(dataFolder)) {}

    QString dataFolder() const override { return cur_; }
    sync::ConnectorSettings& settings() override { return settings_; }
    void loadErpDefaults() override { step(QStringLiteral("loadErpDefaults")); }
    void switchSqlMonitor() override { step(QStringLiteral("switchSqlMonitor")); }
    void connectPos() override { step(QStringLiteral("connectPos")); }
    sync::RunSummary syncDocuments(history::RunTrigger trigger) override {
        triggers << trigger;
        return run(QStringLiteral("syncDocuments"));
    }
    sync::RunSummary syncProducts(history::RunTrigger trigger) override {
        triggers << trigger;
        return run(QStringLiteral("syncProducts"));
    }
    bool runInProgress() const override { return running_; }
    bool resetSync(history::RunTrigger trigger) override {
        calls << QStringLiteral("resetSync");
        triggers << trigger;
        return sync::SyncState(cur_).reset();
    }
    void recordRefusedRun(history::RunKind, history::RunTrigger trigger) override { refused << trigger; }

    QStringList calls;
    QList<history::RunTrigger> triggers;  // of every run and reset, in order
    QList<history::RunTrigger> refused;   // of every run the window refused itself
    QString failAt;                       // the activation step that raises
    QString runError;                     // a run's error; empty: the run succeeds
    std::function<void()> duringRun;      // runs inside each run
    sync::ConnectorSettings atRun;        // the settings as the last run saw them

private:
    void step(const QString& name) {
        calls << name;
        if (name == failAt) throw Error(name + QStringLiteral(" failed"));
    }
    sync::RunSummary run(const QString& name) {
        calls << name;
        atRun = settings_;
        running_ = true;
        if (duringRun) duringRun();
        running_ = false;
        sync::RunSummary summary;
        summary.run = name;
        summary.ok = runError.isEmpty();
        summary.error = runError;
        return summary;
    }

    QString cur_;
    sync::ConnectorSettings settings_;
    bool running_ = false;
};

// Lets events run until `done` holds or `ms` pass; returns `done()`.
inline bool waitUntil(const std::function<bool()>& done, int ms = 2000) {
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

inline QString iniValue(const QString& file, const QString& key) {
    return loadIniFile(file).value(QStringLiteral("General"), key).value_or(QStringLiteral("<missing>"));
}

}  // namespace velka::test
