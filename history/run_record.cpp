/*
 * Turns the enum values of a run into words and back, and writes the counts of an import as text.
 * The reverse lookups hold no words of their own: they run nameOf over the candidate values and
 * return the one whose word matches exactly, so the two directions cannot drift apart. The
 * functions keep no state and work on their arguments alone.
 */
#include "history/run_record.h"

#include <set>

namespace velka::history {

using namespace Qt::Literals::StringLiterals;

QString nameOf(RunKind kind) {
    switch (kind) {
    case RunKind::syncDocs: return u"sync-docs"_s;
    case RunKind::syncProducts: return u"sync-products"_s;
    case RunKind::reset: return u"reset"_s;
    }
    return {};
}

QString nameOf(RunTrigger trigger) {
    switch (trigger) {
    case RunTrigger::button: return u"button"_s;
    case RunTrigger::timer: return u"timer"_s;
    case RunTrigger::command: return u"command"_s;
    case RunTrigger::watch: return u"watch"_s;
    }
    return {};
}

QString nameOf(RunOutcome outcome) {
    switch (outcome) {
    case RunOutcome::running: return u"running"_s;
    case RunOutcome::succeeded: return u"succeeded"_s;
    case RunOutcome::failed: return u"failed"_s;
    case RunOutcome::refused: return u"refused"_s;
    case RunOutcome::stopped: return u"stopped"_s;
    case RunOutcome::interrupted: return u"interrupted"_s;
    }
    return {};
}

std::optional<RunKind> runKindNamed(const QString& name) {
    for (const RunKind kind : allRunKinds)
        if (nameOf(kind) == name) return kind;
    return std::nullopt;
}

std::optional<RunTrigger> runTriggerNamed(const QString& name) {
    // Written out by hand, unlike allRunKinds: a trigger added to the enum but not here would get
    // a word from nameOf that this lookup cannot turn back.
    for (const RunTrigger trigger : {RunTrigger::button, RunTrigger::timer, RunTrigger::command, RunTrigger::watch})
        if (nameOf(trigger) == name) return trigger;
    return std::nullopt;
}

int distinctHeldRows(const std::vector<HeldRowEntry>& rows) {
    // A row with several problems has several entries, so the set keeps one per (table, id):
    // ORDERS 17 held for two fields and ORDERS 18 for one give 2, not 3.
    std::set<std::pair<QString, QString>> distinct;
    for (const HeldRowEntry& row : rows) distinct.emplace(row.table, row.id);
    return static_cast<int>(distinct.size());
}

QString countsText(const ImportCounts& counts, const QString& indent, const QString& reasonIndent) {
    QString text =
        QStringLiteral("%1%2: %3 read, %4 created, %5 updated, %6 unchanged, %7 skipped, %8 incomplete, %9 held\n")
            .arg(indent, counts.name)
            .arg(counts.read)
            .arg(counts.created)
            .arg(counts.updated)
            .arg(counts.unchanged)
            .arg(counts.skipped)
            .arg(counts.incomplete)
            .arg(counts.held);
    // The reason is filled in last because each single arg call replaces the lowest marker left; a
    // "%2" inside a reason filled in earlier would be taken for one.
    for (const auto& [reason, count] : counts.skipReasons)
        text += QStringLiteral("%1skipped %2: %3\n").arg(reasonIndent).arg(count).arg(reason);
    for (const auto& [reason, count] : counts.incompleteReasons)
        text += QStringLiteral("%1incomplete %2: %3\n").arg(reasonIndent).arg(count).arg(reason);
    if (!counts.editsReplaced.isEmpty())
        text += QStringLiteral("%1ERP edits replaced, the POS order having changed: %2\n")
                    .arg(reasonIndent, counts.editsReplaced.join(QStringLiteral(", ")));
    // One arg call with all the strings fills the markers in a single pass, so percent signs in
    // the field or reason stay as they are.
    for (const HeldRowEntry& row : counts.heldRows)
        text += QStringLiteral("%1held %2 %3 (%4): %5\n").arg(reasonIndent, row.table, row.id, row.field, row.reason);
    return text;
}

}  // namespace velka::history
