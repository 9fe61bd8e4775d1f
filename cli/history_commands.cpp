// `history` and `status`: read the run history of the data folder, never write it (nor any
// settings file), and need no database.
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>

#include "cli/commands.h"
#include "cli/with_session.h"
#include "erp/startup_context.h"
#include "history/held_list.h"
#include "history/run_description.h"
#include "history/run_status.h"
#include "sync/connector_settings.h"
#include "sync/monitor_settings.h"
#include "util/ini_file.h"

namespace velka::cli {

using namespace Qt::Literals::StringLiterals;
using namespace velka::history;

namespace {

// History and held: 2 adds the unchanged, incomplete and held counts and the held rows of a run.
// Status: 2 adds the state of each kind with its reason, failures and held rows.
constexpr int jsonVersion = 2;

QString dataFolderOf(const SessionOptions& options, TerminalUi& ui) {
    return erp::StartupContext::system(startupOptions(options, ui)).programFolder;
}

// The data folder of `options`, checked: a folder that does not exist or holds no velka.ini has
// nothing to report on, and saying "ok" about it would hide a wrong --home or a lost folder.
class NoDataFolder : public velka::Error {
public:
    explicit NoDataFolder(QString message) : Error(u"ENoDataFolder"_s, std::move(message)) {}
};

// The folder is tested before the settings file so that the message names what is really absent.
// Both cases throw NoDataFolder, which reading() turns into its own exit status. The commands
// below call this inside reading() and before they look for the history file.
QString checkedDataFolder(const SessionOptions& options, TerminalUi& ui) {
    const QString folder = dataFolderOf(options, ui);
    if (!QFileInfo(folder).isDir())
        throw NoDataFolder(
            u"The data folder %1 does not exist: check --home or $VELKA_HOME, or set the connector "
            "up first."_s.arg(folder));
    const QString settings = sync::ConnectorSettings::fileIn(folder);
    if (!QFileInfo::exists(settings))
        throw NoDataFolder(
            u"The data folder %1 holds no settings (%2 is missing): check --home or $VELKA_HOME, or "
            "set the connector up first."_s.arg(folder, settings));
    return folder;
}

}  // namespace

// recordFailedStart uses this as well, so it stands outside the unnamed namespaces. A kind without
// an entry in the map counts there as one whose timer is off. An unreadable settings file raises
// velka::Error, which the caller has to handle.
std::map<RunKind, int> timerMinutes(const QString& dataFolder) {
    return sync::monitorSettings(dataFolder).status.intervals;
}

namespace {

// Runs `body`; a history or settings file that cannot be read is reported and gives exit 74.
template <typename Body>
int reading(TerminalUi& ui, Body body) {
    // NoDataFolder derives from velka::Error, so its handler has to stay first: after the general
    // one it would never be reached, and a wrong folder would end with the status for an
    // unreadable history.
    try {
        return body();
    } catch (const NoDataFolder& e) {
        ui.message(Ui::Icon::error, e.message());
        return exitStatus(ExitCode::noDataFolder);
    } catch (const velka::Error& e) {
        ui.message(Ui::Icon::error, e.message());
        return exitStatus(ExitCode::historyUnreadable);
    }
}

}  // namespace

int showHistory(const SessionOptions& options, TerminalUi& ui, const HistoryOptions& shown) {
    return reading(ui, [&] {
        const QString file = RunHistory::fileIn(checkedDataFolder(options, ui));
        std::vector<RunRecord> runs;
        // A folder that is set up but has no history file yet is no error: `runs` stays empty and
        // the command still succeeds. The file is opened read-only and only when it exists.
        if (QFileInfo::exists(file)) {
            const RunHistory history(file, RunHistory::Access::readOnly);
            runs = history.runs(
                {.last = shown.last, .only = shown.failedOnly ? RunQuery::Only::problems : RunQuery::Only::all});
        }
        // JSON is answered before the test for an empty list, so a caller that parses the output
        // gets a document with an empty `runs` array and not the plain sentence meant for people.
        if (shown.json) {
            QJsonArray list;
            for (const RunRecord& r : runs) list.append(runJson(r));
            const QJsonObject root{{u"version"_s, jsonVersion}, {u"history_file"_s, file}, {u"runs"_s, list}};
            printOut(QString::fromUtf8(QJsonDocument(root).toJson(QJsonDocument::Indented)));
            return exitStatus(ExitCode::success);
        }
        if (runs.empty()) {
            // The two sentences differ because an empty result under `failedOnly` does not mean
            // that the history is empty: there may be runs, none of them a problem.
            printOut(shown.failedOnly ? u"No failed runs recorded in %1.\n"_s.arg(file)
                                      : u"No runs recorded yet in %1.\n"_s.arg(file));
            return exitStatus(ExitCode::success);
        }
        QString text;
        for (const RunRecord& r : runs) text += runListingText(r);
        printOut(text);
        return exitStatus(ExitCode::success);
    });
}

namespace {

// Reduces the states of all kinds to one exit status, the worst one winning. With one kind stale
// and another unhealthy for a different reason, both flags are set and the result is `failed`;
// without the stale one it would be `waiting`. An empty list gives success.
int statusExit(const std::vector<KindStatus>& kinds) {
    bool broken = false;
    bool waiting = false;
    for (const KindStatus& k : kinds) {
        if (k.healthy()) continue;
        // Failing and stale are the two states that count as broken. A new unhealthy state would
        // fall into the waiting branch unless it is added here.
        if (k.state == KindState::failing || k.state == KindState::stale)
            broken = true;
        else
            waiting = true;
    }
    if (broken) return exitStatus(ExitCode::failed);
    return exitStatus(waiting ? ExitCode::waiting : ExitCode::success);
}

// An absent value becomes JSON null, which keeps "no timer" apart from a timer of 0 minutes.
QJsonValue jsonNumber(const std::optional<int>& value) { return value ? QJsonValue(*value) : QJsonValue(); }

QString statusText(const KindStatus& k) {
    // The three strings go in through one arg() call, so a "%1" inside a reason is not taken for a
    // place marker. Padding to 14 characters lines up the states; a longer kind name is kept
    // whole.
    QString text = u"%1 %2%3\n"_s.arg(nameOf(k.kind).leftJustified(14), nameOf(k.state).toUpper(),
                                      k.reason.isEmpty() ? QString() : u": "_s + k.reason);
    text += u"  last run:      %1\n"_s.arg(k.lastRun ? u"%1 %2 (%3)"_s.arg(localTimeText(k.lastRun->started),
                                                                           nameOf(k.lastRun->outcome),
                                                                           nameOf(k.lastRun->trigger))
                                                     : u"none"_s);
    text += u"  last success:  %1\n"_s.arg(k.lastSuccess ? localTimeText(k.lastSuccess->started) : u"none"_s);
    // A reset has no timer, staleness or held-row lines in this listing; its block goes straight
    // from the last success to whether it is in progress.
    if (k.kind != RunKind::reset) {
        // Three cases: no interval prints "off"; an interval with a valid next run prints both; an
        // interval without one says that the next run is unknown, as an invalid time has nothing
        // to format.
        text += u"  timer:         %1\n"_s.arg(
            !k.intervalMinutes
                ? u"off"_s
                : u"every %1 min, next run %2"_s.arg(*k.intervalMinutes)
                      .arg(k.nextRun.isValid() ? localTimeText(k.nextRun) : u"unknown (no timer run yet)"_s));
        text += u"  stale after:   %1\n"_s.arg(k.staleAfter ? u"%1 min without a success"_s.arg(*k.staleAfter)
                                                            : u"never judged (no timer, no alert_after_minutes)"_s);
        if (k.heldRows > 0)
            text += u"  held rows:     %1, the oldest since %2\n"_s.arg(k.heldRows).arg(localTimeText(k.oldestHeld));
    }
    text += u"  in progress:   %1\n"_s.arg(k.inProgress ? u"yes"_s : u"no"_s);
    return text;
}

}  // namespace

// Gathers the settings, the held rows and the run history, has one KindStatus worked out for each
// kind, and then only formats them. Text and JSON come from the same list, and so does the exit
// status, so the output format cannot change the verdict.
int showStatus(const SessionOptions& options, TerminalUi& ui, bool json) {
    return reading(ui, [&] {
        const QString dataFolder = checkedDataFolder(options, ui);
        const QString file = RunHistory::fileIn(dataFolder);
        const sync::MonitorSettings settings = sync::monitorSettings(dataFolder);
        // Problems in the settings are shown as warnings and do not stop the command; the exit
        // status still comes from the kinds alone.
        for (const QString& problem : settings.problems) ui.message(Ui::Icon::warning, problem);
        const std::vector<WaitingRow> held = waitingRows(dataFolder);
        // Taken once, so that every kind is judged against the same moment.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // Held rows and timers can be reported before any run is on record, so a missing history
        // file takes the second path and is not opened.
        const std::vector<KindStatus> kinds =
            QFileInfo::exists(file)
                ? statusOf(RunHistory(file, RunHistory::Access::readOnly), held, settings.status, now)
                : statusWithoutRuns(held, settings.status, now);
        // Agrees with statusExit: this is true exactly when no kind sets either of its flags and
        // the exit status is success.
        const bool healthy = std::all_of(kinds.begin(), kinds.end(), [](const KindStatus& k) { return k.healthy(); });

        if (json) {
            // Absent values are written as null and not left out, so each kind has the same keys.
            // `problem` carries the same text as `reason`, but is null for a healthy kind, whose
            // reason may still be filled in.
            QJsonArray list;
            for (const KindStatus& k : kinds)
                list.append(QJsonObject{
                    {u"kind"_s, nameOf(k.kind)},
                    {u"state"_s, nameOf(k.state)},
                    {u"reason"_s, k.reason.isEmpty() ? QJsonValue() : QJsonValue(k.reason)},
                    {u"healthy"_s, k.healthy()},
                    {u"problem"_s, k.healthy() ? QJsonValue() : QJsonValue(k.reason)},
                    {u"failures"_s, k.failures},
                    {u"failing_since"_s, timeJson(k.failingSince)},
                    {u"last_error"_s, k.lastError.isEmpty() ? QJsonValue() : QJsonValue(k.lastError)},
                    {u"held_rows"_s, k.heldRows},
                    {u"oldest_held_since"_s, timeJson(k.oldestHeld)},
                    {u"stale_after_minutes"_s, jsonNumber(k.staleAfter)},
                    {u"in_progress"_s, k.inProgress},
                    {u"timer_minutes"_s, jsonNumber(k.intervalMinutes)},
                    {u"next_run"_s, timeJson(k.nextRun)},
                    {u"last_run"_s, k.lastRun ? QJsonValue(runJson(*k.lastRun)) : QJsonValue()},
                    {u"last_success"_s, k.lastSuccess ? QJsonValue(runJson(*k.lastSuccess)) : QJsonValue()},
                });
            const QJsonObject root{
                {u"version"_s, jsonVersion}, {u"history_file"_s, file}, {u"healthy"_s, healthy}, {u"kinds"_s, list}};
            printOut(QString::fromUtf8(QJsonDocument(root).toJson(QJsonDocument::Indented)));
        } else {
            QString text;
            for (const KindStatus& k : kinds) text += statusText(k);
            printOut(text);
        }
        return statusExit(kinds);
    });
}

// Lists the held rows with their problems and how often a run has tried each since. Held rows do
// not make this command fail: the exit status is success with or without them, unlike that of
// showStatus, which follows the state of the kinds.
int showHeld(const SessionOptions& options, TerminalUi& ui, bool json) {
    return reading(ui, [&] {
        const QString dataFolder = checkedDataFolder(options, ui);
        const std::vector<WaitingRow> rows = waitingRows(dataFolder);
        const QString file = RunHistory::fileIn(dataFolder);
        // Every run of the row's kind that ended after it was first held tried it.
        std::map<RunKind, std::vector<RunRecord>> runsOf;
        // The runs are loaded once for each kind and not once for each row. Without rows or a
        // history file nothing is opened and the map stays empty.
        if (!rows.empty() && QFileInfo::exists(file)) {
            const RunHistory history(file, RunHistory::Access::readOnly);
            for (const RunKind kind : {RunKind::syncDocs, RunKind::syncProducts})
                runsOf[kind] = history.runs({.last = 0, .only = RunQuery::Only::all, .kind = kind});
        }
        // Runs still in progress and refused runs do not count. For a row held since 10:00, with
        // runs ended at 09:50, 10:00 and 10:30 and a refused one at 10:45, the result is 2, as an
        // end equal to `since` counts.
        auto tries = [&](const WaitingRow& row) {
            int count = 0;
            // operator[] adds an empty list for a kind that was not loaded, so the count is then 0
            // and no lookup fails.
            for (const RunRecord& r : runsOf[kindOfTable(row.table)])
                if (r.finished() && r.outcome != RunOutcome::refused && r.ended >= row.since) ++count;
            return count;
        };
        if (json) {
            QJsonArray list;
            for (const WaitingRow& row : rows) {
                QJsonArray problems;
                for (const HeldProblem& p : row.problems)
                    problems.append(QJsonObject{{u"field"_s, p.field}, {u"reason"_s, p.reason}});
                list.append(QJsonObject{{u"table"_s, row.table},
                                        {u"id"_s, row.id},
                                        {u"kind"_s, nameOf(kindOfTable(row.table))},
                                        {u"since"_s, timeJson(row.since)},
                                        {u"tries"_s, tries(row)},
                                        {u"problems"_s, problems}});
            }
            // The file name is appended without a separator, so `dataFolder` has to end with one.
            const QJsonObject root{
                {u"version"_s, jsonVersion}, {u"held_file"_s, dataFolder + u"velka_held.json"_s}, {u"rows"_s, list}};
            printOut(QString::fromUtf8(QJsonDocument(root).toJson(QJsonDocument::Indented)));
            return exitStatus(ExitCode::success);
        }
        if (rows.empty()) {
            printOut(u"No POS rows are held.\n"_s);
            return exitStatus(ExitCode::success);
        }
        QString text;
        for (const WaitingRow& row : rows) {
            text += u"%1 %2  held since %3, tried %4 time(s) since\n"_s.arg(row.table, row.id, localTimeText(row.since))
                        .arg(tries(row));
            for (const HeldProblem& p : row.problems) text += u"    %1: %2\n"_s.arg(p.field, p.reason);
        }
        text +=
            u"%1 row(s) held. Correct them in the POS as each reason says: the next run of their kind "
            "imports them.\n"_s.arg(static_cast<qsizetype>(rows.size()));
        printOut(text);
        return exitStatus(ExitCode::success);
    });
}

}  // namespace velka::cli
