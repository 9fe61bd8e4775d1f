// One run as the history keeps it: what ran (kind), who started it (trigger), when, how it
// ended, the counts of each import with the reasons rows were skipped or imported incompletely,
// and the error of a failed run. Plain values; the names are the stable words of the history
// file and of the command-line program's JSON.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <vector>

namespace velka::history {

enum class RunKind { syncDocs, syncProducts, reset };
enum class RunTrigger { button, timer, command, watch };
// `stopped`: ended before its end because a stop was asked for (the next run takes the rest).
// `running` and `interrupted` are never stored: a record without an end is one or the other,
// depending on whether the process that wrote it still lives.
enum class RunOutcome { running, succeeded, failed, refused, stopped, interrupted };

// "sync-docs", "sync-products", "reset"; "button", "timer", "command", "watch";
// "running", "succeeded", "failed", "refused", "stopped", "interrupted".
QString nameOf(RunKind kind);
QString nameOf(RunTrigger trigger);
QString nameOf(RunOutcome outcome);
std::optional<RunKind> runKindNamed(const QString& name);
std::optional<RunTrigger> runTriggerNamed(const QString& name);

inline constexpr RunKind allRunKinds[] = {RunKind::syncDocs, RunKind::syncProducts, RunKind::reset};

// A POS row held back by a run: one entry per problem of the row.
struct HeldRowEntry {
    QString table;   // the POS table, "ORDERS"
    QString id;      // the POS row's ID
    QString field;   // the POS field (and the ERP column it goes to)
    QString reason;  // what is wrong with it and what to do

    bool operator==(const HeldRowEntry&) const = default;
};

// The counts of one import. They add up: read = created + updated + unchanged + skipped + held.
// `incomplete` rows are among the created and updated ones.
struct ImportCounts {
    QString name;  // "customers", "orders", "products", ...
    int read = 0;
    int created = 0;
    int updated = 0;
    int skipped = 0;
    std::map<QString, int> skipReasons;        // reason -> rows not imported
    std::map<QString, int> incompleteReasons;  // reason -> rows imported incompletely
    int unchanged = 0;                         // read again, the ERP already holding them as they are
    int incomplete = 0;                        // rows imported incompletely
    int held = 0;                              // distinct rows held back
    std::vector<HeldRowEntry> heldRows{};
    // Documents ("^17") rewritten because their POS order changed although an ERP user had
    // edited them since their import: those ERP edits are gone.
    QStringList editsReplaced{};

    bool operator==(const ImportCounts&) const = default;
};

// The distinct (table, id) among `rows`.
int distinctHeldRows(const std::vector<HeldRowEntry>& rows);

// The counts as the history shows them: "name: n read, n created, n updated, n unchanged,
// n skipped, n incomplete, n held" after `indent`, then a line per skip and incomplete reason and
// per held row after `reasonIndent`; each line ends with a newline.
QString countsText(const ImportCounts& counts, const QString& indent, const QString& reasonIndent);

struct RunRecord {
    qint64 id = 0;
    RunKind kind = RunKind::syncDocs;
    RunTrigger trigger = RunTrigger::command;
    QDateTime started;  // UTC
    QDateTime ended;    // UTC; invalid while running or when the run never ended
    RunOutcome outcome = RunOutcome::running;
    QString error;  // what failed (failed), why it was not started (refused)
    std::vector<ImportCounts> imports;
    qint64 pid = 0;  // the process that ran it
    QString host;

    bool finished() const { return ended.isValid(); }
    // A run that failed or never ended: what a monitor must look at.
    bool isProblem() const { return outcome == RunOutcome::failed || outcome == RunOutcome::interrupted; }
};

}  // namespace velka::history
