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

QString RecordHooks::generatorName(const db::Dataset& dataset) {
    // The name is the dataset object's own (a fixed identifier of ours), so the statement
    // text is the same for every row of one dataset and is prepared once.
    return QStringLiteral("\"gen_") + dataset.name() + QStringLiteral("_id\"");
}

QVariant RecordHooks::takeGeneratorStep(const db::Dataset& dataset, int step) {
    return connection_.queryValue(QStringLiteral("select gen_id(") + generatorName(dataset) +
                                      QStringLiteral(", cast(? as bigint)) from rdb$database"),
                                  {step});
}

void RecordHooks::reserveTakenNumbers(db::Dataset& dataset, qint64 last, int count) {
    reserved_.remove(&dataset);
    if (count > 0) reserved_.insert(&dataset, ReservedNumbers{last - count + 1, last});
}

void RecordHooks::reserveRecordNumbers(db::Dataset& dataset, int count) {
    reserved_.remove(&dataset);
    if (count <= 1) return;  // a single row takes its own step, as without a reservation
    reserveTakenNumbers(dataset, takeGeneratorStep(dataset, count).toLongLong(), count);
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
