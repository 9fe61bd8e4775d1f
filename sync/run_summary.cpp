/*
 * Turns the counters of a finished run into the report text and counts held rows by row, not by
 * problem. toText() writes a headline, then a block for each import in the order they were added,
 * then the error, and changes nothing in the summary.
 */
#include "sync/run_summary.h"

#include <QStringList>
#include <set>

namespace velka::sync {

using namespace Qt::Literals::StringLiterals;

// The table belongs to the key because IDs may repeat between tables: two problems of ORDERS 17
// and one of KINDS 17 make 2 rows.
int ImportSummary::heldRows() const {
    std::set<std::pair<QString, QString>> rows;
    for (const HeldRowReport& row : held) rows.emplace(row.table, row.id);
    return int(rows.size());
}

QString RunSummary::toText() const {
    QString text = u"%1: %2 in %3 s\n"_s.arg(run, ok          ? u"done"_s
                                                  : cancelled ? u"stopped"_s
                                                              : u"FAILED"_s)
                       .arg(static_cast<double>(durationMs) / 1000.0, 0, 'f', 1);
    for (const ImportSummary& import : imports) {
        text += u"  %1: %2 read, %3 created, %4 updated, %5 skipped\n"_s.arg(import.name)
                    .arg(import.read)
                    .arg(import.created)
                    .arg(import.updated)
                    .arg(import.skipped);
        if (import.unchanged > 0 || !import.held.empty()) {
            // Takes off the line break just written, so that these two counts continue the same
            // line.
            text.chop(1);
            text += u", %1 unchanged, %2 held\n"_s.arg(import.unchanged).arg(import.heldRows());
        }
        if (import.confirmed > 0)
            text += u"    catch-up: %1 more imported as they stand (by their fingerprint)\n"_s.arg(import.confirmed);
        if (!import.editsReplaced.isEmpty())
            text +=
                u"    ERP edits replaced, the POS order having changed: %1\n"_s.arg(import.editsReplaced.join(u", "_s));
        for (const auto& [reason, count] : import.skipReasons) text += u"    skipped %1: %2\n"_s.arg(count).arg(reason);
        for (const auto& [reason, count] : import.notes) text += u"    incomplete %1: %2\n"_s.arg(count).arg(reason);
        // Prints a line per problem, so a row with two problems appears twice here but once in the
        // held count above.
        for (const HeldRowReport& row : import.held)
            text += u"    held %1 ID %2, %3: %4\n"_s.arg(row.table, row.id, row.field, row.reason);
    }
    // Stopped runs get this line too, since `ok` is false for them.
    if (!ok) text += u"  error: %1\n"_s.arg(error);
    return text;
}

}  // namespace velka::sync
