// What the items compute and answer: the display prices of an item, the VAT rate and the unit a
// document line takes, and the items' part of a run.
#include "erp/current_row.h"
#include "erp/item_datasets.h"
#include "util/text.h"

#include <cmath>

namespace velka::erp {

void ItemDatasets::computeItemFields(db::Dataset& dataset) {
    db::Field& retailPriceField = field(dataset, "Lianikh");
    const long double vatPercent = field(dataset, "fpaT").asFloat();
    const long double retailPrice = retailPriceField.asFloat();
    const long double costPrice = field(dataset, "Timh_s").asFloat();

    db::Field& retailWithVat = field(dataset, "mefpa_");
    retailWithVat.setValue(static_cast<double>(retailPrice * (vatPercent / 100 + 1)));
    // Subtracts from the value read back out of mefpa_, so the VAT amount agrees with what that
    // field holds.
    field(dataset, "fpa_").setValue(static_cast<double>(retailWithVat.asFloat() - retailPrice));
    field(dataset, "mefpa_s").setValue(static_cast<double>(costPrice * (vatPercent / 100 + 1)));
    field(dataset, "fpap_").setValue(static_cast<double>((vatPercent / 100) * costPrice));
    // The retail price is the divisor; at zero diafora is not written here.
    if (retailPrice != 0)
        field(dataset, "diafora").setValue(static_cast<double>(100 - (costPrice * 100) / retailPrice));
    // Tests the text, not the number, to tell an empty price from a stored 0.
    if (isBlank(retailPriceField.asString())) {
        field(dataset, "kerdos_").setValue(0.0);
        field(dataset, "posostokerdous_").setValue(0.0);
    }
}

void ItemDatasets::openItemFields() {
    if (!apouhkh_pedia.isActive()) apouhkh_pedia.open();
}

// Closes even an open dataset, unlike openItemFields and openVatRates, so that cached updates are
// switched off while it is closed and the reopening starts in that mode.
void ItemDatasets::openItemsForImport() {
    apouhkh.close();
    apouhkh.setCachedUpdates(false);
    apouhkh.open();
}

void ItemDatasets::openVatRates() {
    if (!fpa.isActive()) fpa.open();
}

// Moves fpa to the row found; an unknown number gives nullopt, not a rate of 0.
std::optional<QString> ItemDatasets::vatRateText(int number) {
    if (!fpa.locate(QStringLiteral("Aa"), number)) return std::nullopt;
    return field(fpa, "Fpa").asString();
}

double ItemDatasets::chooseVatRate(const QString& number) {
    if (isBlank(number))
        fpa.first();
    else
        fpa.locate(QStringLiteral("Aa"), number);
    return currentValue(fpa, "Fpa").toDouble();
}

// Adjusts a rate from chooseVatRate to the customer's status. For secondaryRate, a row with Fpa
// 24, Meivmeno 0 or more and meivmeno_ 17 turns 24 into 17.
double ItemDatasets::customerVatRate(double rate, VatStatus status) {
    const QString rateField = QStringLiteral("Fpa");
    switch (status) {
    case VatStatus::zeroRate:
        // The locate must come first: Meivmeno is read from the row it finds.
        if (fpa.locate(rateField, 0.0) && field(fpa, "Meivmeno").asInteger() >= 0)
            return std::nearbyint(field(fpa, "Fpa").asFloat());
        break;
    case VatStatus::secondaryRate:
        if (fpa.locate(rateField, rate) && field(fpa, "Meivmeno").asInteger() >= 0)
            return field(fpa, "meivmeno_").asFloat();
        break;
    case VatStatus::standardRate: break;
    }
    // Also reached when no row matches or its Meivmeno is negative; the rate then stays as passed
    // in.
    return rate;
}

LineUnit ItemDatasets::chooseUnit(const QString& number) {
    // An unknown number falls back to the first unit, so number and title come from the same row.
    if (!monades.locate(QStringLiteral("Aa"), number)) monades.first();
    return {currentValue(monades, "Aa"), currentValue(monades, "Monades")};
}

void ItemDatasets::dropPendingEdits(RowsAfterDrop rows) noexcept {
    for (db::Dataset* dataset : {&apouhkh, &omades}) dropPendingEdit(*dataset, rows);
}

void ItemDatasets::addImportedTables(std::vector<ImportedTable>& tables) const {
    for (const db::Dataset* dataset : {&apouhkh, &apouhkh_pedia, &omades}) tables.push_back(importedTableOf(*dataset));
}

void ItemDatasets::addLineSourceTables(std::vector<ImportedTable>& tables) const {
    for (const db::Dataset* dataset : {&fpa, &monades}) tables.push_back(importedTableOf(*dataset));
}

}  // namespace velka::erp
