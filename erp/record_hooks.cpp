// Record numbers, the modification stamp and number entry from text.
#include "erp/record_hooks.h"

#include "erp/current_row.h"
#include "util/number_text.h"

namespace velka::erp {

RecordHooks::RecordHooks(db::Connection& connection) : generatorQuery_(&connection, QStringLiteral("telosQ")) {}

void RecordHooks::numberNewRows(db::Dataset& dataset) {
    dataset.onNewRecord = [this](db::Dataset& ds) { assignRecordNumber(ds); };
}

void RecordHooks::stampBeforePost(db::Dataset& dataset) {
    dataset.beforePost = [this](db::Dataset& ds) { stampModified(ds); };
}

void RecordHooks::takeNumberText(db::Dataset& dataset, std::initializer_list<const char*> names) {
    for (const char* name : names) dataset.fieldByName(QString::fromUtf8(name)).onSetText = setNumberText;
}

void RecordHooks::assignRecordNumber(db::Dataset& dataset) {
    // The name is the dataset object's own (a fixed identifier of ours), so the statement
    // text is the same for every row of one dataset and is prepared once.
    const QString sql = QStringLiteral("select gen_id(\"gen_") + dataset.name() +
                        QStringLiteral("_id\", 1) as fname from RDB$DATABASE;");
    generatorQuery_.execute(sql);
    const QVariant next = generatorQuery_.fieldByName(QStringLiteral("fname")).value();
    generatorQuery_.close();
    field(dataset, "Aa").setValue(next);
}

void RecordHooks::stampModified(db::Dataset& dataset) { field(dataset, "modified").setValue(clock_()); }

void RecordHooks::setNumberText(db::Field& sender, const QString& text) { sender.setValue(cleanTextToFloat(text)); }

}  // namespace velka::erp
