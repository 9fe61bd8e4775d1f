// Record numbers, the modification stamp and the display fields of customers, items and
// document types.
#include "erp/current_row.h"
#include "erp/erp_datasets.h"
#include "util/text.h"

namespace velka::erp {

void ErpDatasets::assignRecordNumber(db::Dataset& dataset) {
    // The name is the dataset object's own (a fixed identifier of ours), so the statement
    // text is the same for every row of one dataset and is prepared once.
    const QString sql = QStringLiteral("select gen_id(\"gen_") + dataset.name() +
                        QStringLiteral("_id\", 1) as fname from RDB$DATABASE;");
    telosQ.execute(sql);
    const QVariant next = telosQ.fieldByName(QStringLiteral("fname")).value();
    telosQ.close();
    field(dataset, "Aa").setValue(next);
}

void ErpDatasets::stampCustomerBeforePost(db::Dataset& dataset) { field(dataset, "modified").setValue(clock_()); }

QString ErpDatasets::displayName(const QString& tradeName, const QString& firstName, const QString& surname,
                                 NameForm form) {
    const QString person = isBlank(firstName) ? surname : firstName + QLatin1Char(' ') + surname;
    if (isBlank(tradeName)) return person;
    if (form == NameForm::tradeAndPersonName) return tradeName + QStringLiteral(" - ") + person;
    return tradeName;
}

void ErpDatasets::computeCustomerFields(db::Dataset& dataset) {
    field(dataset, "epvnymia_nea")
        .setValue(displayName(field(dataset, "Epvnymia").asString(), field(dataset, "Onoma").asString(),
                              field(dataset, "Epiueto").asString(), NameForm::tradeName));
}

void ErpDatasets::computeItemFields(db::Dataset& dataset) {
    db::Field& retailPriceField = field(dataset, "Lianikh");
    const long double vatPercent = field(dataset, "fpaT").asFloat();
    const long double retailPrice = retailPriceField.asFloat();
    const long double costPrice = field(dataset, "Timh_s").asFloat();

    db::Field& retailWithVat = field(dataset, "mefpa_");
    retailWithVat.setValue(static_cast<double>(retailPrice * (vatPercent / 100 + 1)));
    field(dataset, "fpa_").setValue(static_cast<double>(retailWithVat.asFloat() - retailPrice));
    field(dataset, "mefpa_s").setValue(static_cast<double>(costPrice * (vatPercent / 100 + 1)));
    field(dataset, "fpap_").setValue(static_cast<double>((vatPercent / 100) * costPrice));
    if (retailPrice != 0)
        field(dataset, "diafora").setValue(static_cast<double>(100 - (costPrice * 100) / retailPrice));
    if (isBlank(retailPriceField.asString())) {
        field(dataset, "kerdos_").setValue(0.0);
        field(dataset, "posostokerdous_").setValue(0.0);
    }
}

void ErpDatasets::computeDocumentTypeFields(db::Dataset&) {
    // `parastatiko_tameio` and `lhjeis_` serve the ERP's own screens; the connector leaves
    // them empty.
}

void ErpDatasets::computeCashRegisterFields(db::Dataset& dataset) {
    field(dataset, "set_")
        .setValue(field(dataset, "Aa").asString() + QLatin1Char('|') + field(dataset, "sxetiko").asString());
}

}  // namespace velka::erp
