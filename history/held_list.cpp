/*
 * Flattens the JSON file of held rows into one list, sorted by the time each row was first held,
 * and maps a POS table to the kind of run that handles it. Nothing is kept between calls: the file
 * is read anew each time.
 */
#include "history/held_list.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

#include "history/run_history.h"

namespace velka::history {

using namespace Qt::Literals::StringLiterals;

std::vector<WaitingRow> waitingRows(const QString& dataFolder) {
    const QString file = dataFolder + u"velka_held.json"_s;
    QFile f(file);
    if (!f.exists()) return {};
    if (!f.open(QIODevice::ReadOnly))
        throw HistoryError(
            u"The held rows of %1 cannot be read: %2. Check the permissions of the file."_s.arg(file, f.errorString()));
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(f.readAll(), &error);
    // Only broken JSON or a top level that is not an object is refused. Further down, toObject and
    // toArray turn a value of the wrong type into an empty one, so it adds no rows or problems.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw HistoryError(u"%1 is damaged (%2): restore it from a backup."_s.arg(file, error.errorString()));
    std::vector<WaitingRow> rows;
    const QJsonObject tables = document.object();
    for (auto table = tables.begin(); table != tables.end(); ++table) {
        const QJsonObject ids = table.value().toObject();
        for (auto id = ids.begin(); id != ids.end(); ++id) {
            const QJsonObject row = id.value().toObject();
            WaitingRow waiting{
                table.key(), id.key(), QDateTime::fromString(row.value(u"since"_s).toString(), Qt::ISODate), {}};
            for (const QJsonValue problem : row.value(u"problems"_s).toArray())
                waiting.problems.push_back({problem[u"field"_s].toString(), problem[u"reason"_s].toString()});
            rows.push_back(std::move(waiting));
        }
    }
    // QJsonObject iterates in key order and the stable sort keeps it for equal times: CUSTOMERS
    // comes before ORDERS, and ID "10" before "9", as IDs compare as text.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const WaitingRow& a, const WaitingRow& b) { return a.since < b.since; });
    return rows;
}

RunKind kindOfTable(const QString& table) {
    // The match is exact, capitals included; an unknown name falls to the products run.
    return table == u"CUSTOMERS"_s || table == u"ORDERS"_s ? RunKind::syncDocs : RunKind::syncProducts;
}

}  // namespace velka::history
