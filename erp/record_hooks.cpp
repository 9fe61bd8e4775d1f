// Record numbers, the modification stamp and the display fields of customers, items and
// document types.
#include "erp/current_row.h"
#include "erp/erp_datasets.h"
#include "util/text.h"

namespace velka::erp {

void ErpDatasets::assignRecordNumber(db::Dataset& DataSet) {
    // The name is the dataset object's own (a fixed identifier of ours), so the statement
    // text is the same for every row of one dataset and is prepared once.
    const QString sql = QStringLiteral("select gen_id(\"gen_") + DataSet.name() +
                        QStringLiteral("_id\", 1) as fname from RDB$DATABASE;");
    telosQ.execute(sql);
    const QVariant next = telosQ.fieldByName(QStringLiteral("fname")).value();
    telosQ.close();
    field(DataSet, "Aa").setValue(next);
}

void ErpDatasets::stampCustomerBeforePost(db::Dataset& DataSet) { field(DataSet, "modified").setValue(clock_()); }

QString ErpDatasets::displayName(const QString& tradeName, const QString& firstName, const QString& surname,
                                 NameForm form) {
    const QString person = IsBlank(firstName) ? surname : firstName + QLatin1Char(' ') + surname;
    if (IsBlank(tradeName)) return person;
    if (form == NameForm::tradeAndPersonName) return tradeName + QStringLiteral(" - ") + person;
    return tradeName;
}

void ErpDatasets::computeCustomerFields(db::Dataset& DataSet) {
    field(DataSet, "epvnymia_nea")
        .setValue(displayName(field(DataSet, "Epvnymia").asString(), field(DataSet, "Onoma").asString(),
                              field(DataSet, "Epiueto").asString(), NameForm::tradeName));
}

void ErpDatasets::computeItemFields(db::Dataset& DataSet) {
    db::Field& lianikhField = field(DataSet, "Lianikh");
    const long double fpaT = field(DataSet, "fpaT").asFloat();
    const long double lianikh = lianikhField.asFloat();
    const long double timh_s = field(DataSet, "Timh_s").asFloat();

    db::Field& mefpa = field(DataSet, "mefpa_");
    mefpa.setValue(static_cast<double>(lianikh * (fpaT / 100 + 1)));
    field(DataSet, "fpa_").setValue(static_cast<double>(mefpa.asFloat() - lianikh));
    field(DataSet, "mefpa_s").setValue(static_cast<double>(timh_s * (fpaT / 100 + 1)));
    field(DataSet, "fpap_").setValue(static_cast<double>((fpaT / 100) * timh_s));
    if (lianikh != 0) field(DataSet, "diafora").setValue(static_cast<double>(100 - (timh_s * 100) / lianikh));
    if (IsBlank(lianikhField.asString())) {
        field(DataSet, "kerdos_").setValue(0.0);
        field(DataSet, "posostokerdous_").setValue(0.0);
    }
}

void ErpDatasets::computeDocumentTypeFields(db::Dataset&) {
    // `parastatiko_tameio` and `lhjeis_` serve the ERP's own screens; the connector leaves
    // them empty.
}

void ErpDatasets::computeCashRegisterFields(db::Dataset& DataSet) {
    field(DataSet, "set_")
        .setValue(field(DataSet, "Aa").asString() + QLatin1Char('|') + field(DataSet, "sxetiko").asString());
}

}  // namespace velka::erp
