#include "sync/held_rows.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <algorithm>

#include "sync/run_summary.h"
#include "util/errors.h"

namespace velka::sync {

using namespace Qt::Literals::StringLiterals;

QString HeldRows::fileIn(const QString& dataFolder) { return dataFolder + u"velka_held.json"_s; }

HeldRows::HeldRows(const QString& dataFolder, Writes writes) : file_(fileIn(dataFolder)), writes_(writes) {
    QFile f(file_);
    if (!f.exists()) return;
    if (!f.open(QIODevice::ReadOnly))
        throw FileError(
            u"Cannot read the held rows of %1: %2. Check the permissions of the file."_s.arg(file_, f.errorString()));
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(f.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw FileError(
            u"%1 is damaged (%2): restore it from a backup, or delete it to stop retrying the rows it "
            "holds (they will be imported again only when changed in the POS)."_s.arg(file_, error.errorString()));
    tables_ = document.object();
}

QStringList HeldRows::ids(const QString& table) const {
    const QJsonObject rows = tables_.value(table).toObject();
    QStringList ids = rows.keys();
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

void HeldRows::hold(const QString& table, const QString& id, const RowProblems& problems, const QDateTime& when) {
    std::erase(pendingReleases_, std::pair(table, id));
    QJsonObject rows = tables_.value(table).toObject();
    QJsonObject row = rows.value(id).toObject();
    if (!row.contains(u"since"_s)) row.insert(u"since"_s, when.toString(Qt::ISODate));
    QJsonArray list;
    for (const RowProblem& problem : problems)
        list.append(QJsonObject{{u"field"_s, problem.field}, {u"reason"_s, problem.reason}});
    row.insert(u"problems"_s, list);
    rows.insert(id, row);
    tables_.insert(table, rows);
    save();
}

void HeldRows::release(const QString& table, const QString& id) {
    if (tables_.value(table).toObject().contains(id)) pendingReleases_.emplace_back(table, id);
}

void HeldRows::commitReleases() {
    if (pendingReleases_.empty()) return;
    for (const auto& [table, id] : pendingReleases_) {
        QJsonObject rows = tables_.value(table).toObject();
        rows.remove(id);
        if (rows.isEmpty())
            tables_.remove(table);
        else
            tables_.insert(table, rows);
    }
    pendingReleases_.clear();
    save();
}

void HeldRows::save() const {
    if (writes_ == Writes::readOnly) return;
    QSaveFile f(file_);
    if (!f.open(QIODevice::WriteOnly) || f.write(QJsonDocument(tables_).toJson()) < 0 || !f.commit())
        throw FileError(
            u"Cannot write the held rows to %1: %2. Check the free space and the permissions of the "
            "folder."_s.arg(file_, f.errorString()));
}

void holdRow(HeldRows& held, ImportSummary& summary, const QString& table, const QString& id,
             const RowProblems& problems, const QDateTime& when) {
    held.hold(table, id, problems, when);
    for (const RowProblem& problem : problems) summary.held.push_back({table, id, problem.field, problem.reason});
}

}  // namespace velka::sync
