// `history` and `status`: read the run history of the data folder, never write it (nor any
// settings file), and need no database.
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>

#include "cli/commands.h"
#include "erp/startup_context.h"
#include "history/run_status.h"
#include "sync/connector_settings.h"
#include "util/ini_file.h"

namespace velka::cli {

using namespace Qt::Literals::StringLiterals;
using namespace velka::history;

namespace {

constexpr int jsonVersion = 1;

QString dataFolderOf(const SessionOptions& options, TerminalUi& ui) {
    return erp::StartupContext::system(startupOptions(options, ui)).programFolder;
}

QJsonValue jsonTime(const QDateTime& time) {
    return time.isValid() ? QJsonValue(time.toUTC().toString(Qt::ISODateWithMs)) : QJsonValue();
}

QJsonObject jsonReasons(const std::map<QString, int>& reasons) {
    QJsonObject object;
    for (const auto& [reason, count] : reasons) object.insert(reason, count);
    return object;
}

QJsonValue jsonRun(const RunRecord& r) {
    QJsonArray imports;
    for (const ImportCounts& i : r.imports)
        imports.append(QJsonObject{{u"name"_s, i.name},
                                   {u"read"_s, i.read},
                                   {u"created"_s, i.created},
                                   {u"updated"_s, i.updated},
                                   {u"skipped"_s, i.skipped},
                                   {u"skipped_reasons"_s, jsonReasons(i.skipReasons)},
                                   {u"incomplete_reasons"_s, jsonReasons(i.incompleteReasons)}});
    return QJsonObject{
        {u"id"_s, r.id},
        {u"kind"_s, nameOf(r.kind)},
        {u"trigger"_s, nameOf(r.trigger)},
        {u"outcome"_s, nameOf(r.outcome)},
        {u"started"_s, jsonTime(r.started)},
        {u"ended"_s, jsonTime(r.ended)},
        {u"duration_ms"_s, r.finished() ? QJsonValue(r.started.msecsTo(r.ended)) : QJsonValue()},
        {u"error"_s, r.error.isEmpty() ? QJsonValue() : QJsonValue(r.error)},
        {u"pid"_s, r.pid},
        {u"host"_s, r.host},
        {u"imports"_s, imports},
    };
}

QString localTime(const QDateTime& time) {
    return time.isValid() ? time.toLocalTime().toString(u"yyyy-MM-dd HH:mm:ss"_s) : u"-"_s;
}

QString runText(const RunRecord& r) {
    const QString duration =
        r.finished() ? u"%1 s"_s.arg(static_cast<double>(r.started.msecsTo(r.ended)) / 1000.0, 0, 'f', 1) : u"-"_s;
    QString text = u"%1  %2 %3 %4 %5  #%6\n"_s
                       .arg(localTime(r.started), nameOf(r.kind).leftJustified(14), nameOf(r.trigger).leftJustified(8),
                            nameOf(r.outcome).leftJustified(12), duration.rightJustified(8))
                       .arg(r.id);
    for (const ImportCounts& i : r.imports) text += countsText(i, u"    "_s, u"      "_s);
    if (!r.error.isEmpty())
        text += u"    %1: %2\n"_s.arg(r.outcome == RunOutcome::refused ? u"why"_s : u"error"_s, r.error);
    if (r.outcome == RunOutcome::interrupted)
        text +=
            u"    never ended: the program was stopped or crashed during the run (process %1 on %2)\n"_s.arg(r.pid).arg(
                r.host);
    return text;
}

// The timers of velka.ini, read without writing anything back.
std::map<RunKind, int> timerMinutes(const QString& dataFolder) {
    std::map<RunKind, int> minutes;
    const IniDocument ini = LoadIniFile(sync::ConnectorSettings::fileIn(dataFolder));
    auto add = [&](RunKind kind, const QString& key) {
        if (const auto ms = sync::timerIntervalMs(ini.value(u"General"_s, key).value_or(QString())))
            minutes[kind] = *ms / 60000;
    };
    add(RunKind::syncDocs, u"docs_time"_s);
    add(RunKind::syncProducts, u"products_time"_s);
    return minutes;
}

// Runs `body`; a history or settings file that cannot be read is reported and gives exit 74.
template <typename Body>
int reading(TerminalUi& ui, Body body) {
    try {
        return body();
    } catch (const velka::Error& e) {
        ui.message(Ui::Icon::error, e.message());
        return exitStatus(ExitCode::historyUnreadable);
    }
}

}  // namespace

int showHistory(const SessionOptions& options, TerminalUi& ui, const HistoryOptions& shown) {
    return reading(ui, [&] {
        const QString file = RunHistory::fileIn(dataFolderOf(options, ui));
        std::vector<RunRecord> runs;
        if (QFileInfo::exists(file)) {
            const RunHistory history(file, RunHistory::Access::readOnly);
            runs = history.runs(
                {.last = shown.last, .only = shown.failedOnly ? RunQuery::Only::problems : RunQuery::Only::all});
        }
        if (shown.json) {
            QJsonArray list;
            for (const RunRecord& r : runs) list.append(jsonRun(r));
            const QJsonObject root{{u"version"_s, jsonVersion}, {u"history_file"_s, file}, {u"runs"_s, list}};
            printOut(QString::fromUtf8(QJsonDocument(root).toJson(QJsonDocument::Indented)));
            return exitStatus(ExitCode::success);
        }
        if (runs.empty()) {
            printOut(shown.failedOnly ? u"No failed runs recorded in %1.\n"_s.arg(file)
                                      : u"No runs recorded yet in %1.\n"_s.arg(file));
            return exitStatus(ExitCode::success);
        }
        QString text;
        for (const RunRecord& r : runs) text += runText(r);
        printOut(text);
        return exitStatus(ExitCode::success);
    });
}

int showStatus(const SessionOptions& options, TerminalUi& ui, bool json) {
    return reading(ui, [&] {
        const QString dataFolder = dataFolderOf(options, ui);
        const QString file = RunHistory::fileIn(dataFolder);
        const auto minutes = timerMinutes(dataFolder);
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const std::vector<KindStatus> kinds =
            QFileInfo::exists(file) ? statusOf(RunHistory(file, RunHistory::Access::readOnly), minutes, now)
                                    : statusWithoutRuns(minutes, now);
        const bool healthy = std::all_of(kinds.begin(), kinds.end(), [](const KindStatus& k) { return k.healthy(); });

        if (json) {
            QJsonArray list;
            for (const KindStatus& k : kinds)
                list.append(QJsonObject{
                    {u"kind"_s, nameOf(k.kind)},
                    {u"healthy"_s, k.healthy()},
                    {u"problem"_s, k.problem.isEmpty() ? QJsonValue() : QJsonValue(k.problem)},
                    {u"in_progress"_s, k.inProgress},
                    {u"timer_minutes"_s, k.intervalMinutes ? QJsonValue(*k.intervalMinutes) : QJsonValue()},
                    {u"next_run"_s, jsonTime(k.nextRun)},
                    {u"last_run"_s, k.lastRun ? jsonRun(*k.lastRun) : QJsonValue()},
                    {u"last_success"_s, k.lastSuccess ? jsonRun(*k.lastSuccess) : QJsonValue()},
                });
            const QJsonObject root{
                {u"version"_s, jsonVersion}, {u"history_file"_s, file}, {u"healthy"_s, healthy}, {u"kinds"_s, list}};
            printOut(QString::fromUtf8(QJsonDocument(root).toJson(QJsonDocument::Indented)));
        } else {
            QString text;
            for (const KindStatus& k : kinds) {
                text += u"%1 %2\n"_s.arg(nameOf(k.kind).leftJustified(14),
                                         k.healthy() ? u"ok"_s : u"NEEDS ATTENTION: "_s + k.problem);
                text += u"  last run:      %1\n"_s.arg(k.lastRun ? u"%1 %2 (%3)"_s.arg(localTime(k.lastRun->started),
                                                                                       nameOf(k.lastRun->outcome),
                                                                                       nameOf(k.lastRun->trigger))
                                                                 : u"none"_s);
                text += u"  last success:  %1\n"_s.arg(k.lastSuccess ? localTime(k.lastSuccess->started) : u"none"_s);
                if (k.kind != RunKind::reset)
                    text += u"  timer:         %1\n"_s.arg(
                        !k.intervalMinutes
                            ? u"off"_s
                            : u"every %1 min, next run %2"_s.arg(*k.intervalMinutes)
                                  .arg(k.nextRun.isValid() ? localTime(k.nextRun) : u"unknown (no timer run yet)"_s));
                text += u"  in progress:   %1\n"_s.arg(k.inProgress ? u"yes"_s : u"no"_s);
            }
            printOut(text);
        }
        return exitStatus(healthy ? ExitCode::success : ExitCode::failed);
    });
}

}  // namespace velka::cli
