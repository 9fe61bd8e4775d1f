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
    const auto newRecord = [this](db::Dataset& ds) { db_inc(ds); };
    for (db::Dataset* ds : {&pelates,     &doy,           &apouhkh, &apouhkh_pedia, &pvlhseis,   &grammes, &eidhpar,
                            &fpa,         &fpam,          &monades, &omades,        &kathgories, &sxeseis, &poleis,
                            &epaggelmata, &diakanonismos, &tropos,  &skopos,        &tameia,     &tameiam})
        ds->onNewRecord = newRecord;

    const auto stamp = [this](db::Dataset& ds) { pelatesBeforePost(ds); };
    for (db::Dataset* ds :
         {&pelates, &doy, &apouhkh, &pvlhseis, &fpa, &monades, &omades, &kathgories, &sxeseis, &poleis, &epaggelmata})
        ds->beforePost = stamp;
    grammes.beforePost = [this](db::Dataset& ds) { grammesBeforePost(ds); };

    pelates.onCalcFields = [this](db::Dataset& ds) { pelatesCalcFields(ds); };
    apouhkh.onCalcFields = [this](db::Dataset& ds) { apouhkhCalcFields(ds); };
    eidhpar.onCalcFields = [this](db::Dataset& ds) { eidhparCalcFields(ds); };
    tameia.onCalcFields = [this](db::Dataset& ds) { tameiaCalcFields(ds); };
    grammes.onCalcFields = [this](db::Dataset& ds) { grammesCalcFields(ds); };
    pvlhseis.onCalcFields = [this](db::Dataset& ds) { pvlhseisCalcFields(ds); };

    const auto typed = [this](db::Field& f, const QString& text) { grammesPosothtaSetText(f, text); };
    for (const char* name : {"Posothta", "Timh", "fpa_", "Ekptvsh"})
        grammes.fieldByName(QString::fromUtf8(name)).onSetText = typed;
    for (const char* name : {"Lianikh", "Timh_s", "Y", "P", "B", "Embado", "Ogkos", "Baros", "posostokerdoys",
                             "posokerdoys", "minquantity"})
        apouhkh.fieldByName(QString::fromUtf8(name)).onSetText = typed;
}

}  // namespace velka::erp
