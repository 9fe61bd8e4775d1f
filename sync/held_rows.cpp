/*
 * Keeps a JSON list of rows waiting to be retried, as table name to ID to first-held time and
 * problems. The constructor loads it into tables_, and the lookups answer from that copy without
 * reading the disk again. hold() and commitReleases() both go through changeFile(), which also
 * brings the copy up to date. A released row still counts as held until commitReleases() has run.
 */
#include "sync/held_rows.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <algorithm>

#include "sync/run_summary.h"
#include "sync/state_file_lock.h"
#include "util/errors.h"
#include "util/private_file.h"

namespace velka::sync {

using namespace Qt::Literals::StringLiterals;

namespace {

// The held rows of `file`: empty when there is no file. Raises velka::FileError for a file that
// cannot be read or is not in this file's form: it is never replaced, the rows it holds would
// be lost.
QJsonObject readHeldRows(const QString& file) {
    QFile f(file);
    if (!f.exists()) return {};
    if (!f.open(QIODevice::ReadOnly))
        throw FileError(
            u"Cannot read the held rows of %1: %2. Check the permissions of the file."_s.arg(file, f.errorString()));
    QJsonParseError error{};
    // An empty file fails to parse and a top-level array is not an object, so both raise instead
    // of counting as an empty list.
    const QJsonDocument document = QJsonDocument::fromJson(f.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw FileError(
            u"%1 is damaged (%2): restore it from a backup, or delete it to stop retrying the rows it "
            "holds (they will be imported again only when changed in the POS)."_s.arg(file, error.errorString()));
    return document.object();
}

void writeHeldRows(const QString& file, const QJsonObject& tables) {
    replacePrivateFile(file, QJsonDocument(tables).toJson(),
                       u"Cannot write the held rows to %1: %2. Check the free space and the permissions of the "
                       "folder."_s);
}

}  // namespace

QString HeldRows::fileIn(const QString& dataFolder) { return dataFolder + u"velka_held.json"_s; }

HeldRows::HeldRows(const QString& dataFolder, Writes writes)
    : file_(fileIn(dataFolder)), writes_(writes), tables_(readHeldRows(file_)) {}

QStringList HeldRows::ids(const QString& table) const {
    const QJsonObject rows = tables_.value(table).toObject();
    QStringList ids = rows.keys();
    // The times compare as ISO text, so 2024-05-01T08:00:00 comes before 2024-05-02T08:00:00.
    // Equal times fall back on the ID, also as text ("10" before "9"), which keeps the order the
    // same from call to call.
    std::sort(ids.begin(), ids.end(), [&rows](const QString& a, const QString& b) {
        const QString sinceA = rows.value(a).toObject().value(u"since"_s).toString();
        const QString sinceB = rows.value(b).toObject().value(u"since"_s).toString();
        return sinceA != sinceB ? sinceA < sinceB : a < b;
    });
    return ids;
}

bool HeldRows::isHeld(const QString& table, const QString& id) const {
    return tables_.value(table).toObject().contains(id);
}

template <class Change>
void HeldRows::changeFile(Change&& change) {
    if (writes_ == Writes::readOnly) {
        change(tables_);
        return;
    }
    // The lock spans the read, the change and the write. Taken after the read, it would let
    // another process write in between, and that change would be overwritten.
    const StateFileLock lock(file_);
    QJsonObject tables = readHeldRows(file_);
    change(tables);
    writeHeldRows(file_, tables);
    // Reached only when the write succeeded, so after an exception this object's view is still the
    // one from before the change.
    tables_ = std::move(tables);
}

void HeldRows::hold(const QString& table, const QString& id, const RowProblems& problems, const QDateTime& when) {
    // Drops a release noted earlier for this row, or the next commitReleases() would remove the
    // hold made here.
    std::erase(pendingReleases_, std::pair(table, id));
    QJsonArray list;
    for (const RowProblem& problem : problems)
        list.append(QJsonObject{{u"field"_s, problem.field}, {u"reason"_s, problem.reason}});
    changeFile([&](QJsonObject& tables) {
        QJsonObject rows = tables.value(table).toObject();
        QJsonObject row = rows.value(id).toObject();
        // A row held again keeps its first time, and so its place in ids(), while its problems are
        // replaced.
        if (!row.contains(u"since"_s)) row.insert(u"since"_s, when.toString(Qt::ISODate));
        row.insert(u"problems"_s, list);
        rows.insert(id, row);
        tables.insert(table, rows);
    });
}

void HeldRows::release(const QString& table, const QString& id) {
    if (tables_.value(table).toObject().contains(id)) pendingReleases_.emplace_back(table, id);
}

void HeldRows::commitReleases() {
    if (pendingReleases_.empty()) return;
    changeFile([this](QJsonObject& tables) {
        for (const auto& [table, id] : pendingReleases_) {
            QJsonObject rows = tables.value(table).toObject();
            rows.remove(id);
            if (rows.isEmpty())
                tables.remove(table);
            else
                tables.insert(table, rows);
        }
    });
    // Cleared only once changeFile() has returned: if it throws, the releases stay noted for a
    // later call.
    pendingReleases_.clear();
}

void holdRow(HeldRows& held, ImportSummary& summary, const QString& table, const QString& id,
             const RowProblems& problems, const QDateTime& when) {
    // The file comes first: if hold() raises, the summary does not name a row that was never
    // recorded.
    held.hold(table, id, problems, when);
    for (const RowProblem& problem : problems) summary.held.push_back({table, id, problem.field, problem.reason});
}

}  // namespace velka::sync
