#include "erp/erp_datasets.h"

namespace velka::erp {

ErpDatasets::ErpDatasets(SettingsAccess& settings) : settings_(settings) {
    defineCustomerDatasets();
    defineItemDatasets();
    defineDocumentDatasets();
    defineLookupDatasets();
    wireRecordHooks();
}

ErpDatasets::~ErpDatasets() = default;

void ErpDatasets::wireRecordHooks() {
    const auto newRecord = [this](db::Dataset& ds) { assignRecordNumber(ds); };
    for (db::Dataset* ds : {&pelates,     &doy,           &apouhkh, &apouhkh_pedia, &pvlhseis,   &grammes, &eidhpar,
                            &fpa,         &fpam,          &monades, &omades,        &kathgories, &sxeseis, &poleis,
                            &epaggelmata, &diakanonismos, &tropos,  &skopos,        &tameia,     &tameiam})
        ds->onNewRecord = newRecord;

    const auto stamp = [this](db::Dataset& ds) { stampCustomerBeforePost(ds); };
    for (db::Dataset* ds :
         {&pelates, &doy, &apouhkh, &pvlhseis, &fpa, &monades, &omades, &kathgories, &sxeseis, &poleis, &epaggelmata})
        ds->beforePost = stamp;
    grammes.beforePost = [this](db::Dataset& ds) { completeLineBeforePost(ds); };

    pelates.onCalcFields = [this](db::Dataset& ds) { computeCustomerFields(ds); };
    apouhkh.onCalcFields = [this](db::Dataset& ds) { computeItemFields(ds); };
    eidhpar.onCalcFields = [this](db::Dataset& ds) { computeDocumentTypeFields(ds); };
    tameia.onCalcFields = [this](db::Dataset& ds) { computeCashRegisterFields(ds); };
    grammes.onCalcFields = [this](db::Dataset& ds) { computeLineValues(ds); };
    pvlhseis.onCalcFields = [this](db::Dataset& ds) { computeDocumentFields(ds); };

    const auto typed = [this](db::Field& f, const QString& text) { setNumberText(f, text); };
    for (const char* name : {"Posothta", "Timh", "fpa_", "Ekptvsh"})
        grammes.fieldByName(QString::fromUtf8(name)).onSetText = typed;
    for (const char* name : {"Lianikh", "Timh_s", "Y", "P", "B", "Embado", "Ogkos", "Baros", "posostokerdoys",
                             "posokerdoys", "minquantity"})
        apouhkh.fieldByName(QString::fromUtf8(name)).onSetText = typed;
}

}  // namespace velka::erp
