// Record numbers, the modification stamp and number entry from text.
#include "erp/record_hooks.h"

#include "erp/current_row.h"
#include "util/number_text.h"

namespace velka::erp {

RecordHooks::RecordHooks(db::Connection& connection) : connection_(connection) {}

void RecordHooks::numberNewRows(db::Dataset& dataset) {
    dataset.onNewRecord = [this](db::Dataset& ds) { assignRecordNumber(ds); };
}

void RecordHooks::stampBeforePost(db::Dataset& dataset) {
    dataset.beforePost = [this](db::Dataset& ds) { stampModified(ds); };
}

void RecordHooks::takeNumberText(db::Dataset& dataset, std::initializer_list<const char*> names) {
    for (const char* name : names) dataset.fieldByName(QString::fromUtf8(name)).onSetText = setNumberText;
}

QVariant RecordHooks::takeGeneratorStep(const db::Dataset& dataset, int step) {
    // The name is the dataset object's own (a fixed identifier of ours), so the statement
    // text is the same for every row of one dataset and is prepared once.
    const QString sql = QStringLiteral("select gen_id(\"gen_") + dataset.name() +
                        QStringLiteral("_id\", cast(? as bigint)) from rdb$database");
    return connection_.queryValue(sql, {step});
}

void RecordHooks::reserveRecordNumbers(db::Dataset& dataset, int count) {
    if (count <= 1) {  // a single row takes its own step, as without a reservation
        reserved_.remove(&dataset);
        return;
    }
    reserveRecordNumbers({{dataset, count}});
}

void RecordHooks::reserveRecordNumbers(std::initializer_list<Reservation> reservations) {
    QString columns;
    db::Params steps;
    for (const Reservation& reservation : reservations) {
        reserved_.remove(&reservation.dataset);
        if (reservation.count <= 0) continue;
        if (!columns.isEmpty()) columns += QStringLiteral(", ");
        columns +=
            QStringLiteral("gen_id(\"gen_") + reservation.dataset.name() + QStringLiteral("_id\", cast(? as bigint))");
        steps.append(reservation.count);
    }
    if (steps.isEmpty()) return;
    const std::vector<QVariant> last =
        connection_.queryRow(QStringLiteral("select ") + columns + QStringLiteral(" from rdb$database"), steps);
    std::size_t column = 0;
    for (const Reservation& reservation : reservations) {
        if (reservation.count <= 0) continue;
        const qint64 end = last[column++].toLongLong();
        reserved_.insert(&reservation.dataset, ReservedNumbers{end - reservation.count + 1, end});
    }
}

void RecordHooks::assignRecordNumber(db::Dataset& dataset) {
    const auto reserved = reserved_.find(&dataset);
    if (reserved != reserved_.end() && reserved->next <= reserved->last) {
        field(dataset, "Aa").setValue(QVariant(reserved->next++));
        return;
    }
    field(dataset, "Aa").setValue(takeGeneratorStep(dataset, 1));
}

void RecordHooks::stampModified(db::Dataset& dataset) { field(dataset, "modified").setValue(clock_()); }

void RecordHooks::setNumberText(db::Field& sender, const QString& text) { sender.setValue(cleanTextToFloat(text)); }

}  // namespace velka::erp
