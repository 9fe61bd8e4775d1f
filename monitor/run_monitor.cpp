/*
 * Reacts to the runs of this process: a start sends a ping, an end is journaled, pinged and
 * followed by check(). That judges every kind from the run history, compares each with the state
 * last told, and passes a change to the journal, the webhook, the command and the notify callback
 * before the metrics file is written. The settings are read afresh at each step. MonitorScope
 * registers the monitor as run observer and keeps it on a process-wide list, whose last entry is
 * the active one.
 */
#include "monitor/run_monitor.h"

#include <QFileInfo>
#include <QHostInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcessEnvironment>
#include <vector>

#include "history/held_list.h"
#include "monitor/alert_sender.h"
#include "monitor/metrics_file.h"
#include "monitor/run_journal.h"
#include "util/errors.h"

namespace velka::monitor {

using namespace Qt::Literals::StringLiterals;
using history::KindState;

namespace {

// The longest the end of a MonitorScope waits for alerts still under way: 20 seconds.
constexpr int flushAtEndMs = 20000;

// Built at first use, so it does not depend on the order in which globals are initialised. The
// pointers are not owned: each belongs to a living MonitorScope, which erases it in its
// destructor.
std::vector<RunMonitor*>& scopes() {
    static std::vector<RunMonitor*> list;
    return list;
}

// An invalid time gives an empty text. A valid one is converted to UTC first and so ends in Z.
QString isoTime(const QDateTime& time) { return time.isValid() ? time.toUTC().toString(Qt::ISODateWithMs) : QString(); }

// Takes the name because the state told before is stored as text. The three names must stay in
// step with the states listed in alerted().
bool isProblemState(const QString& state) { return state == u"failing"_s || state == u"stale"_s || state == u"held"_s; }

}  // namespace

// Examples: "" to ok is silent, as no problem was told before; ok to held, stale to failing and
// held to ok are told; failing to failing is not, being no change.
bool alerted(const QString& previous, KindState next) {
    const QString name = history::nameOf(next);
    if (name == previous) return false;
    if (next == KindState::failing || next == KindState::stale || next == KindState::held) return true;
    return next == KindState::ok && isProblemState(previous);
}

// A value that is missing is written as null, so the receiver finds every key each time.
// last_success is the time at which the last successful run started, not ended.
QByteArray alertJson(const StateChange& change) {
    const history::KindStatus& s = change.status;
    const QJsonObject body{
        {u"version"_s, 1},
        {u"kind"_s, history::nameOf(s.kind)},
        {u"state"_s, history::nameOf(s.state)},
        {u"previous_state"_s, change.previous.isEmpty() ? QJsonValue() : QJsonValue(change.previous)},
        {u"reason"_s, s.reason.isEmpty() ? QJsonValue() : QJsonValue(s.reason)},
        {u"failures"_s, s.failures},
        {u"failing_since"_s, s.failingSince.isValid() ? QJsonValue(isoTime(s.failingSince)) : QJsonValue()},
        {u"held_rows"_s, s.heldRows},
        {u"last_success"_s, s.lastSuccess ? QJsonValue(isoTime(s.lastSuccess->started)) : QJsonValue()},
        {u"time"_s, isoTime(change.when)},
        {u"host"_s, QHostInfo::localHostName()},
        {u"data_folder"_s, change.dataFolder},
        {u"text"_s, u"velka connector on %1: %2 is %3%4"_s.arg(QHostInfo::localHostName(), history::nameOf(s.kind),
                                                               history::nameOf(s.state),
                                                               s.reason.isEmpty() ? QString() : u": "_s + s.reason)},
    };
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

// The set starts empty and takes over nothing from this process's own environment. A missing value
// is an empty text here, where alertJson writes null.
QProcessEnvironment alertEnvironment(const StateChange& change) {
    const history::KindStatus& s = change.status;
    QProcessEnvironment env;
    env.insert(u"VELKA_ALERT_KIND"_s, history::nameOf(s.kind));
    env.insert(u"VELKA_ALERT_STATE"_s, history::nameOf(s.state));
    env.insert(u"VELKA_ALERT_PREVIOUS_STATE"_s, change.previous);
    env.insert(u"VELKA_ALERT_REASON"_s, s.reason);
    env.insert(u"VELKA_ALERT_FAILURES"_s, QString::number(s.failures));
    env.insert(u"VELKA_ALERT_HELD_ROWS"_s, QString::number(s.heldRows));
    env.insert(u"VELKA_ALERT_LAST_SUCCESS"_s, s.lastSuccess ? isoTime(s.lastSuccess->started) : QString());
    env.insert(u"VELKA_ALERT_TIME"_s, isoTime(change.when));
    env.insert(u"VELKA_ALERT_HOST"_s, QHostInfo::localHostName());
    env.insert(u"VELKA_ALERT_DATA_FOLDER"_s, change.dataFolder);
    return env;
}

// The sender gets the member warn_, because the parameter has been moved from by then. This relies
// on warn_ being declared before sender_ in the class.
RunMonitor::RunMonitor(Warn warn, Notify notify, bool journal)
    : warn_(std::move(warn)),
      notify_(std::move(notify)),
      journal_(journal),
      sender_(std::make_unique<AlertSender>(warn_)) {}

// Defined here because the header only declares AlertSender, and unique_ptr needs the complete
// type to delete it.
RunMonitor::~RunMonitor() = default;

// When reading raises, the settings stay at their defaults and the error joins the problems, so
// the caller carries on.
sync::MonitorSettings RunMonitor::settingsOf(const QString& dataFolder) {
    sync::MonitorSettings settings;
    try {
        settings = sync::monitorSettings(dataFolder);
    } catch (const velka::Error& e) {
        settings.problems << e.message();
    }
    for (const QString& problem : settings.problems) {
        // The settings are read several times per run; without this, the same problem would be
        // warned of each time.
        if (reported_.contains(problem)) continue;
        reported_ << problem;
        warn_(problem);
    }
    return settings;
}

void RunMonitor::runStarted(const QString& dataFolder, history::RunKind kind, history::RunTrigger /*trigger*/) {
    // Resets are left out of the pings at both ends and out of the alerts in check().
    if (kind == history::RunKind::reset) return;
    const sync::MonitorSettings settings = settingsOf(dataFolder);
    if (!settings.pingUrl.isEmpty())
        sender_->ping(settings.pingUrl + u"/start"_s, history::nameOf(kind).toUtf8() + " started");
}

void RunMonitor::runEnded(const sync::EndedRun& run) {
    // Set before any return, so that lastRunJournaled() also holds for a refused run. With the
    // journal off it is false.
    journaled_ = journal_ && sendToJournal(runJournalFields(run));
    // A refused run goes to the journal only: no ping, no new judging of the states.
    if (run.outcome == history::RunOutcome::refused) return;
    if (run.kind != history::RunKind::reset) {
        const sync::MonitorSettings settings = settingsOf(run.dataFolder);
        if (!settings.pingUrl.isEmpty()) {
            // A stopped run pings as a success; the outcomes left over, such as failed and
            // interrupted, go to /fail.
            const bool ok =
                run.outcome == history::RunOutcome::succeeded || run.outcome == history::RunOutcome::stopped;
            const QString body = u"%1 %2"_s.arg(history::nameOf(run.kind), history::nameOf(run.outcome)) +
                                 (run.error.isEmpty() ? QString() : u": "_s + run.error);
            sender_->ping(ok ? settings.pingUrl : settings.pingUrl + u"/fail"_s, body.toUtf8());
        }
    }
    // Also reached after a reset, which sent no ping.
    check(run.dataFolder);
}

void RunMonitor::check(const QString& dataFolder) {
    const sync::MonitorSettings settings = settingsOf(dataFolder);
    const QString file = history::RunHistory::fileIn(dataFolder);
    // Without a history file there is nothing to judge: no alert is sent and no metrics file
    // written.
    if (!QFileInfo::exists(file)) return;
    try {
        history::RunHistory runs(file);
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const std::vector<history::KindStatus> kinds =
            history::statusOf(runs, history::waitingRows(dataFolder), settings.status, now);
        // The states as last told, read once. Another process may change them during the loop,
        // which is why changeAlertedState has the last word.
        const auto told = runs.alertedStates();
        for (const history::KindStatus& k : kinds) {
            if (k.kind == history::RunKind::reset) continue;
            const auto before = told.find(k.kind);
            const QString previous = before == told.end() ? QString() : before->second.state;
            if (previous == history::nameOf(k.state)) continue;
            // Only the process that stores the change tells of it.
            if (!runs.changeAlertedState(k.kind, {history::nameOf(k.state), k.reason, now})) continue;
            // Asked only after the state is stored, so silent changes are remembered too. A kind
            // first seen as ok is stored without an alert, and when it fails later the alert can
            // name ok as the previous state.
            if (!alerted(previous, k.state)) continue;
            const StateChange change{dataFolder, k, previous, now};
            if (journal_) sendToJournal(stateJournalFields(change));
            if (!settings.alertUrl.isEmpty()) sender_->postJson(settings.alertUrl, alertJson(change));
            if (!settings.alertCommand.isEmpty()) sender_->runCommand(settings.alertCommand, alertEnvironment(change));
            if (notify_) notify_(change);
        }
        // Written on every check that gets this far, changed or not. It comes after the alerts, so
        // a file that cannot be written does not hold them back.
        if (!settings.metricsFile.isEmpty()) writeMetricsFile(settings.metricsFile, kinds);
    } catch (const velka::Error& e) {
        warn_(e.message());
    }
}

void RunMonitor::flush(int ms) { sender_->flush(ms); }

RunMonitor* activeMonitor() { return scopes().empty() ? nullptr : scopes().back(); }

MonitorScope::MonitorScope(RunMonitor::Warn warn, RunMonitor::Notify notify, bool journal)
    : monitor_(std::move(warn), std::move(notify), journal) {
    // The observer list and scopes() both hold the address of monitor_, so the scope must not be
    // copied or moved.
    sync::addRunObserver(&monitor_);
    scopes().push_back(&monitor_);
}

MonitorScope::~MonitorScope() {
    // First the monitor is taken off both lists, so no further run reaches it, then the pending
    // alerts get their time. Erasing by value works even when scopes end out of order.
    std::erase(scopes(), &monitor_);
    sync::removeRunObserver(&monitor_);
    monitor_.flush(flushAtEndMs);
}

}  // namespace velka::monitor
