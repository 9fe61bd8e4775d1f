/*
 * Turns an ended run or a change of state into NAME=value byte strings, the list that
 * sendToJournal takes as one entry. For a run, the outcome picks the message ID and priority, the
 * counts of its imports are added up into fields, and one readable message repeats the gist. A
 * change of state has one fixed ID and a priority that depends only on whether the new state is
 * ok. Nothing is sent from these functions: RunMonitor passes their result on.
 */
#include "monitor/run_journal.h"

#include <vector>

#include "monitor/run_monitor.h"

namespace velka::monitor {

using namespace Qt::Literals::StringLiterals;
using history::RunOutcome;

namespace {

// One per event, fixed for good: monitors match on them.
constexpr const char* succeededId = "6f1c2a9e4b7d4e0f8a35c1d2e9b60a11";
// Failed and interrupted runs share this ID; VELKA_OUTCOME tells them apart.
constexpr const char* failedId = "6f1c2a9e4b7d4e0f8a35c1d2e9b60a12";
constexpr const char* stoppedId = "6f1c2a9e4b7d4e0f8a35c1d2e9b60a13";
constexpr const char* refusedId = "6f1c2a9e4b7d4e0f8a35c1d2e9b60a14";
// Every change of state carries this ID, recoveries too; VELKA_STATE and VELKA_PREVIOUS_STATE say
// which change it was.
constexpr const char* stateId = "6f1c2a9e4b7d4e0f8a35c1d2e9b60a15";

// The value goes in as it is, without escaping, so an error text keeps its line breaks and any
// '='.
QByteArray field(const char* name, const QString& value) { return QByteArray(name) + '=' + value.toUtf8(); }
QByteArray field(const char* name, qint64 value) { return QByteArray(name) + '=' + QByteArray::number(value); }

}  // namespace

QList<QByteArray> runJournalFields(const sync::EndedRun& run) {
    // These stand for success and for any outcome the switch does not name, so a new outcome that
    // means trouble needs its own case.
    const char* id = succeededId;
    int priority = 6;
    switch (run.outcome) {
    case RunOutcome::failed:
    case RunOutcome::interrupted:
        id = failedId;
        priority = 3;
        break;
    case RunOutcome::stopped:
        id = stoppedId;
        priority = 4;
        break;
    case RunOutcome::refused:
        id = refusedId;
        priority = 4;
        break;
    default: break;
    }
    // Sums over all imports of the run: two imports that read 10 and 5 rows give VELKA_READ=15. A
    // run without imports still carries the fields, as 0.
    int read = 0, created = 0, updated = 0, unchanged = 0, skipped = 0, incomplete = 0, held = 0;
    QStringList counts;
    for (const history::ImportCounts& i : run.imports) {
        read += i.read;
        created += i.created;
        updated += i.updated;
        unchanged += i.unchanged;
        skipped += i.skipped;
        incomplete += i.incomplete;
        held += i.held;
        // Only the first line of each import's counts is kept; further lines would break up the
        // message.
        counts << history::countsText(i, QString(), QString()).section(u'\n', 0, 0);
    }
    // Seconds with one decimal: 1234 ms reads "1.2 s", while VELKA_DURATION_MS keeps the exact
    // figure.
    QString message = u"%1 %2 in %3 s"_s.arg(sync::runTitle(run.kind), history::nameOf(run.outcome))
                          .arg(static_cast<double>(run.durationMs) / 1000.0, 0, 'f', 1);
    if (!counts.isEmpty()) message += u"; "_s + counts.join(u"; "_s);
    if (!run.error.isEmpty()) message += u": "_s + run.error;
    QList<QByteArray> fields{
        field("MESSAGE_ID", QString::fromLatin1(id)),
        field("PRIORITY", priority),
        field("MESSAGE", message),
        field("VELKA_RUN_ID", run.id),
        field("VELKA_KIND", history::nameOf(run.kind)),
        field("VELKA_TRIGGER", history::nameOf(run.trigger)),
        field("VELKA_OUTCOME", history::nameOf(run.outcome)),
        field("VELKA_DURATION_MS", run.durationMs),
        field("VELKA_READ", read),
        field("VELKA_CREATED", created),
        field("VELKA_UPDATED", updated),
        field("VELKA_UNCHANGED", unchanged),
        field("VELKA_SKIPPED", skipped),
        field("VELKA_INCOMPLETE", incomplete),
        field("VELKA_HELD", held),
        field("VELKA_DATA_FOLDER", run.dataFolder),
    };
    // Added only when there is an error, so the presence of the field alone picks out such runs.
    if (!run.error.isEmpty()) fields << field("VELKA_ERROR", run.error);
    return fields;
}

QList<QByteArray> stateJournalFields(const StateChange& change) {
    const history::KindStatus& s = change.status;
    // Any state but ok counts here, even one that alerted() would not tell of.
    const bool problem = s.state != history::KindState::ok;
    return {
        field("MESSAGE_ID", QString::fromLatin1(stateId)),
        field("PRIORITY", problem ? 4 : 5),
        field("MESSAGE", u"%1 is now %2%3"_s.arg(sync::runTitle(s.kind), history::nameOf(s.state),
                                                 s.reason.isEmpty() ? QString() : u": "_s + s.reason)),
        field("VELKA_KIND", history::nameOf(s.kind)),
        field("VELKA_STATE", history::nameOf(s.state)),
        field("VELKA_PREVIOUS_STATE", change.previous),
        field("VELKA_FAILURES", s.failures),
        field("VELKA_HELD_ROWS", s.heldRows),
        field("VELKA_DATA_FOLDER", change.dataFolder),
    };
}

}  // namespace velka::monitor
