// The owner of the ERP connection and the domains: the answer texts' field list and the
// operations of a run that span every domain.
#include "erp/erp_datasets.h"

#include "erp/dataset_fields.h"

namespace velka::erp {

using namespace fields;

namespace {

// For a coded value `Aa`, each column holds the answer text of one kind of question.
void defineAnswerTexts(db::Dataset& answerTexts) {
    add(answerTexts, {{"Aa", DataType::integer}});
    for (const char* column :
         {"Apanthsh",    "Apanthsh_di", "Apanthsh_e",  "Apanthsh_ek", "Apanthsh_elu", "Apanthsh_ep", "Apanthsh_ki",
          "Apanthsh_m",  "Apanthsh_p",  "Apanthsh_se", "Apanthsh_t",  "Apanthsh_xr",  "Apanthsh_we", "Apanthsh_rp",
          "Apanthsh_zp", "Apanthsh_ti", "Apanthsh_yf", "Apanthsh_ad", "Apanthsh_bu",  "Apanthsh_dl"})
        add(answerTexts, {{column, DataType::text}});
}

}  // namespace

ErpDatasets::ErpDatasets(SettingsAccess& settings)
    : documentDatasets_(erpDatabase, recordHooks_, naioxi, settings, customerDatasets_, itemDatasets_) {
    defineAnswerTexts(naioxi);
}

ErpDatasets::~ErpDatasets() = default;

void ErpDatasets::dropPendingEdits(RowsAfterDrop rows) noexcept {
    customerDatasets_.dropPendingEdits(rows);
    itemDatasets_.dropPendingEdits(rows);
    documentDatasets_.dropPendingEdits(rows);
}

std::vector<ImportedTable> ErpDatasets::importedTables() const {
    std::vector<ImportedTable> tables;
    customerDatasets_.addImportedTables(tables);
    itemDatasets_.addImportedTables(tables);
    documentDatasets_.addImportedTables(tables);
    return tables;
}

}  // namespace velka::erp
