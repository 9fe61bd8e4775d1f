/*
 * Leaves three traces of a run: a daily log line, a history record and a call to the current
 * observer. An ordinary run passes through started() and then finished(), joined by the record id;
 * a refused one passes through recordRefused() alone. History access goes through writing(), which
 * turns a velka::Error into a warning, so the observer is still told when the record fails. The
 * observers form one list for the process, shared by its recorders.
 */
#include "sync/run_recorder.h"

#include <vector>

#include "sync/connector_settings.h"
#include "util/ini_file.h"
#include "util/ui.h"

namespace velka::sync {

using namespace Qt::Literals::StringLiterals;

namespace {

// Tags of the log points, as the data module tags its own entries.
const QString runStartedTag = u"4101"_s;
// Refused runs carry this tag too, without a start line before it.
const QString runEndedTag = u"4102"_s;

// `ok` is tested first, so `cancelled` counts only for a run that did not succeed.
history::RunOutcome outcomeOf(const RunSummary& summary) {
    if (summary.ok) return history::RunOutcome::succeeded;
    return summary.cancelled ? history::RunOutcome::stopped : history::RunOutcome::failed;
}

// "customers: 3 read, 1 created, 0 updated, 0 unchanged, 0 skipped, 0 incomplete, 0 held; orders: ..."
QString countsText(const RunSummary& summary) {
    QStringList parts;
    // Only the first line of each text is taken, which keeps the log entry on one line.
    for (const history::ImportCounts& i : importCounts(summary))
        parts << history::countsText(i, QString(), QString()).section(u'\n', 0, 0);
    return parts.join(u"; "_s);
}

std::vector<RunObserver*>& observers() {
    static std::vector<RunObserver*> list;
    return list;
}

// Removing the last observer makes the one installed before it current again; with none installed
// the result is null and callers must test it.
RunObserver* currentObserver() { return observers().empty() ? nullptr : observers().back(); }

}  // namespace

void addRunObserver(RunObserver* observer) { observers().push_back(observer); }
// Drops every entry equal to `observer`, so one call undoes repeated adds, and an unknown pointer
// is ignored. The list does not own its observers: remove one before it is destroyed.
void removeRunObserver(RunObserver* observer) { std::erase(observers(), observer); }

std::vector<history::ImportCounts> importCounts(const RunSummary& summary) {
    std::vector<history::ImportCounts> counts;
    for (const ImportSummary& i : summary.imports) {
        // An import that a failed or stopped run never reached has no name and nothing to keep.
        if (i.name.isEmpty()) continue;
        history::ImportCounts c;
        c.name = i.name;
        c.read = i.read;
        c.created = i.created;
        c.updated = i.updated;
        c.skipped = i.skipped;
        c.skipReasons = i.skipReasons;
        c.incompleteReasons = i.notes;
        c.unchanged = i.unchanged;
        c.editsReplaced = i.editsReplaced;
        // The counts of all reasons are summed: notes of 2 and 1 add 3 to `incomplete`.
        for (const auto& [reason, count] : i.notes) c.incomplete += count;
        for (const HeldRowReport& row : i.held) c.heldRows.push_back({row.table, row.id, row.field, row.reason});
        // Has to follow the loop that fills `heldRows`, where a row with two problems has two
        // entries.
        c.held = history::distinctHeldRows(c.heldRows);
        counts.push_back(std::move(c));
    }
    return counts;
}

QString runTitle(history::RunKind kind) {
    switch (kind) {
    case history::RunKind::syncDocs: return u"Sync docs"_s;
    case history::RunKind::syncProducts: return u"Sync products"_s;
    case history::RunKind::reset: return u"Reset sync"_s;
    }
    return {};
}

RunRecorder::RunRecorder(QString dataFolder, Ui& ui, LogLine log, std::function<QDateTime()> now)
    : cur_(std::move(dataFolder)), ui_(ui), log_(std::move(log)), now_(std::move(now)) {}

RunRecorder::~RunRecorder() = default;

// Opened at first use, not in the constructor, so that trouble opening the file arises inside
// writing() and is handled there. Call it from nowhere else.
history::RunHistory* RunRecorder::history() {
    if (!history_) history_ = std::make_unique<history::RunHistory>(history::RunHistory::fileIn(cur_));
    return history_.get();
}

// Runs `write` on the history and swallows a velka::Error; other exceptions pass through.
// `problemReported_` limits the warnings to one per unbroken series of failures: three failed
// writes in a row warn once, while failure, success, failure warns twice.
template <typename Write>
void RunRecorder::writing(Write write) {
    try {
        write(*history());
        problemReported_ = false;
    } catch (const velka::Error& e) {
        // A broken file is opened again at the next run.
        history_.reset();
        if (!problemReported_) ui_.message(Ui::Icon::warning, e.message());
        problemReported_ = true;
    }
}

void RunRecorder::log(const QString& entry) {
    if (!log_) return;
    try {
        log_(entry);
    } catch (const velka::Error& e) {
        // The log reports its own trouble; a run is never failed by it.
        qWarning("The daily log could not be written: %s", qPrintable(e.message()));
    }
}

// velka.ini [History] "keep_days" and "keep_runs"; a value that is no whole number of 0 or more
// keeps its default and is reported, naming the key and the file.
history::Retention RunRecorder::retention() {
    // A fresh Retention supplies the defaults, and each key falls back by itself. " 30 " is read
    // as 30 and 0 is accepted, while "-1", "3.5" and an empty text give the default. The warning
    // does not depend on `problemReported_`, so a bad value is reported each time the settings are
    // read.
    history::Retention kept;
    const QString file = ConnectorSettings::fileIn(cur_);
    auto read = [&](const QString& key, int fallback) {
        const QString text = IniReadWrite(file, u"History"_s, key, QString::number(fallback), SettingMode::restore);
        bool ok = false;
        const int value = text.trimmed().toInt(&ok);
        if (ok && value >= 0) return value;
        ui_.message(
            Ui::Icon::warning,
            u"[History] \"%1\" in %2 is '%3', not a whole number of 0 or more: the "
            "history keeps its default of %4. Correct the setting."_s.arg(key, file, text, QString::number(fallback)));
        return fallback;
    };
    kept.days = read(u"keep_days"_s, kept.days);
    kept.runs = read(u"keep_runs"_s, kept.runs);
    return kept;
}

// Returns 0 when the record could not be made; pass that on to finished(), which takes 0 as the
// sign to record the start itself.
qint64 RunRecorder::started(history::RunKind kind, history::RunTrigger trigger) {
    log(u"%1|started by %2|%3"_s.arg(runTitle(kind), history::nameOf(trigger), runStartedTag));
    qint64 id = 0;
    writing([&](history::RunHistory& h) { id = h.begin(kind, trigger, now_()); });
    if (RunObserver* observer = currentObserver()) observer->runStarted(cur_, kind, trigger);
    return id;
}

void RunRecorder::finished(qint64 id, history::RunKind kind, history::RunTrigger trigger, const RunSummary& summary) {
    const history::RunOutcome outcome = outcomeOf(summary);
    // The duration is shown in seconds with one decimal: 12340 ms gives "12.3 s".
    QString detail =
        u"%1 in %2 s"_s.arg(history::nameOf(outcome)).arg(static_cast<double>(summary.durationMs) / 1000.0, 0, 'f', 1);
    if (!summary.imports.empty()) detail += u"; "_s + countsText(summary);
    if (!summary.ok) detail += u"; "_s + summary.error;
    log(u"%1|%2|%3"_s.arg(runTitle(kind), detail, runEndedTag));
    // `id` is captured by reference so that a record first made here also reaches the observer
    // below. Its start is reckoned back from the end: a run of 30000 ms ending at 10:00:30 is
    // entered as begun at 10:00:00. Pruning comes last, so trouble with it or with reading the
    // settings arises only after finish() has returned.
    writing([&](history::RunHistory& h) {
        // The start could not be recorded: the whole run is recorded at its end.
        if (id == 0) id = h.begin(kind, trigger, now_().addMSecs(-summary.durationMs));
        h.finish(id, outcome, now_(), importCounts(summary), summary.ok ? QString() : summary.error);
        h.prune(retention(), now_());
    });
    if (RunObserver* observer = currentObserver())
        observer->runEnded({cur_, id, kind, trigger, outcome, summary.durationMs, importCounts(summary),
                            summary.ok ? QString() : summary.error});
}

// The observer gets runEnded() with no runStarted() before it, and with id 0 and duration 0 even
// when the history took the record.
void RunRecorder::recordRefused(history::RunKind kind, history::RunTrigger trigger, const QString& reason) {
    log(u"%1|refused (%2): %3|%4"_s.arg(runTitle(kind), history::nameOf(trigger), reason, runEndedTag));
    writing([&](history::RunHistory& h) { h.recordRefused(kind, trigger, now_(), reason); });
    if (RunObserver* observer = currentObserver())
        observer->runEnded({cur_, 0, kind, trigger, history::RunOutcome::refused, 0, {}, reason});
}

}  // namespace velka::sync
