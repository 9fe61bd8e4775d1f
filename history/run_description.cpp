/*
 * Turns a run record into lines of text and JSON, keeping no state and asking nothing of the
 * database. The JSON, the listing and the detail each walk the imports of the record and then deal
 * with its error. The two texts leave the count lines to countsText and differ in the indents they
 * hand it, while the JSON builds its counts here. A missing time or duration becomes "-" in the
 * text and null in the JSON, so it cannot be taken for zero.
 */
#include "history/run_description.h"

#include <QJsonArray>

namespace velka::history {

using namespace Qt::Literals::StringLiterals;

namespace {

// The map holds a reason once, so no insert overwrites another. Without reasons the result is an
// empty object, not null.
QJsonObject reasonsJson(const std::map<QString, int>& reasons) {
    QJsonObject object;
    for (const auto& [reason, count] : reasons) object.insert(reason, count);
    return object;
}

QJsonArray heldRowsJson(const std::vector<HeldRowEntry>& rows) {
    QJsonArray list;
    for (const HeldRowEntry& row : rows)
        list.append(QJsonObject{
            {u"table"_s, row.table}, {u"id"_s, row.id}, {u"field"_s, row.field}, {u"reason"_s, row.reason}});
    return list;
}

}  // namespace

QString durationText(qint64 milliseconds) {
    // The division is done in floating point to keep the tenths: 1540 ms is 1.54 and reads "1.5
    // s". Minutes are not split off, so an hour reads "3600.0 s".
    return u"%1 s"_s.arg(static_cast<double>(milliseconds) / 1000.0, 0, 'f', 1);
}

QString durationText(const RunRecord& run) {
    // Without the check a run with no end would read "0.0 s", because msecsTo gives 0 for an
    // invalid time.
    return run.finished() ? durationText(run.started.msecsTo(run.ended)) : u"-"_s;
}

QString localTimeText(const QDateTime& time) {
    return time.isValid() ? time.toLocalTime().toString(u"yyyy-MM-dd HH:mm:ss"_s) : u"-"_s;
}

QJsonValue timeJson(const QDateTime& time) {
    return time.isValid() ? QJsonValue(time.toUTC().toString(Qt::ISODateWithMs)) : QJsonValue();
}

QJsonObject runJson(const RunRecord& run) {
    QJsonArray imports;
    for (const ImportCounts& counts : run.imports)
        imports.append(QJsonObject{{u"name"_s, counts.name},
                                   {u"read"_s, counts.read},
                                   {u"created"_s, counts.created},
                                   {u"updated"_s, counts.updated},
                                   {u"skipped"_s, counts.skipped},
                                   {u"unchanged"_s, counts.unchanged},
                                   {u"incomplete"_s, counts.incomplete},
                                   {u"held"_s, counts.held},
                                   {u"skipped_reasons"_s, reasonsJson(counts.skipReasons)},
                                   {u"incomplete_reasons"_s, reasonsJson(counts.incompleteReasons)},
                                   {u"edits_replaced"_s, QJsonArray::fromStringList(counts.editsReplaced)},
                                   {u"held_rows"_s, heldRowsJson(counts.heldRows)}});
    // A value that is missing is written as null under its key instead of being left out, so a
    // reader finds the same keys in every run. The duration stays in whole milliseconds here.
    return QJsonObject{
        {u"id"_s, run.id},
        {u"kind"_s, nameOf(run.kind)},
        {u"trigger"_s, nameOf(run.trigger)},
        {u"outcome"_s, nameOf(run.outcome)},
        {u"started"_s, timeJson(run.started)},
        {u"ended"_s, timeJson(run.ended)},
        {u"duration_ms"_s, run.finished() ? QJsonValue(run.started.msecsTo(run.ended)) : QJsonValue()},
        {u"error"_s, run.error.isEmpty() ? QJsonValue() : QJsonValue(run.error)},
        {u"pid"_s, run.pid},
        {u"host"_s, run.host},
        {u"imports"_s, imports},
    };
}

QString runListingText(const RunRecord& run) {
    // The padding lines the columns up but cuts nothing: a longer name pushes the rest of its line
    // to the right.
    QString text =
        u"%1  %2 %3 %4 %5  #%6\n"_s
            .arg(localTimeText(run.started), nameOf(run.kind).leftJustified(14), nameOf(run.trigger).leftJustified(8),
                 nameOf(run.outcome).leftJustified(12), durationText(run).rightJustified(8))
            .arg(run.id);
    for (const ImportCounts& counts : run.imports) text += countsText(counts, u"    "_s, u"      "_s);
    // A refused run keeps its reason in the error field, as recordRefused stores it, so only the
    // label differs.
    if (!run.error.isEmpty())
        text += u"    %1: %2\n"_s.arg(run.outcome == RunOutcome::refused ? u"why"_s : u"error"_s, run.error);
    if (run.outcome == RunOutcome::interrupted)
        text +=
            u"    never ended: the program was stopped or crashed during the run (process %1 on %2)\n"_s.arg(run.pid)
                .arg(run.host);
    return text;
}

QString runDetailText(const RunRecord& run, const QString& title) {
    // The texts go into one arg call, which replaces them in a single pass; a title that holds
    // "%2" is therefore shown as it is.
    QString text = u"%1 (%2), started by %3 at %4: %5, %6\n"_s.arg(title, nameOf(run.kind), nameOf(run.trigger),
                                                                   localTimeText(run.started), nameOf(run.outcome),
                                                                   durationText(run));
    for (const ImportCounts& counts : run.imports) text += countsText(counts, QString(), u"    "_s);
    if (!run.error.isEmpty()) {
        // One kind of line end, whatever the system that wrote the error used.
        QString error = run.error;
        // The pairs must go first. Replacing the single "\r" first would turn "a\r\nb" into
        // "a\n\nb", with an empty line too many.
        error.replace(u"\r\n"_s, u"\n"_s);
        error.replace(u'\r', u'\n');
        text += (run.outcome == RunOutcome::refused ? u"Why: "_s : u"Error: "_s) + error + u'\n';
    }
    if (run.outcome == RunOutcome::interrupted)
        text +=
            u"It never ended: the program was stopped or crashed during the run (process %1 on %2).\n"_s.arg(run.pid)
                .arg(run.host);
    return text;
}

}  // namespace velka::history
