// Document lines: completion when a line is posted and its money values.
#include "erp/current_row.h"
#include "erp/document_datasets.h"
#include "util/text.h"

namespace velka::erp {

namespace {

// Goes by the text, so a field holding 0 counts as filled and keeps its value.
bool isBlankField(const db::Field& f) { return isBlank(f.asString()); }

}  // namespace

// Links the line to the current pvlhseis row and gives defaults to fields still blank, so values
// entered earlier survive. It relies on pvlhseis and eidhpar standing on the rows of this
// document.
void DocumentDatasets::completeLineBeforePost(db::Dataset& dataset) {
    // Set before the early return, so lines the caller linked itself also mark the totals as
    // outdated.
    linesChangedSinceTotals_ = true;

    db::Field& documentLink = field(dataset, "Aapar");
    // A blank or negative Aapar counts as not linked. From 0 up, everything below is skipped,
    // including the defaults for quantity and price.
    if (!isBlankField(documentLink) && documentLink.asInteger() >= 0)
        return;  // the caller linked the line itself and filled it as it wants it
    documentLink.setValue(currentValue(pvlhseis, "Aa"));

    if (isBlankField(field(dataset, "fpa_"))) {
        const QString chosenRate = settings_.accessSetting(QStringLiteral("#"), QStringLiteral("main"),
                                                           QStringLiteral("fpa_sel"), {}, SettingMode::restore);
        // Two steps: the stored selection picks a base rate, then the customer's status may
        // replace it. The line keeps the resulting percentage, not the number of the VAT row.
        const double rate = items_.chooseVatRate(chosenRate);
        // The VAT status comes from the customer row in view, or, for document types with
        // recipients, from the document's own customer.
        const int status = currentValue(eidhpar, "Paradosh").toInt() <= 0 ? customers_.currentVatStatus()
                                                                          : currentValue(pvlhseis, "_foros").toInt();
        field(dataset, "fpa_").setValue(items_.customerVatRate(rate, vatStatusOf(status)));
    }

    // Only the title is tested, but number and title are written together so that they describe
    // the same unit.
    if (isBlankField(field(dataset, "monada_"))) {
        const QString chosenUnit = settings_.accessSetting(QStringLiteral("#"), QStringLiteral("main"),
                                                           QStringLiteral("monades_sel"), {}, SettingMode::restore);
        const LineUnit unit = items_.chooseUnit(chosenUnit);
        field(dataset, "Monada").setValue(unit.number);
        field(dataset, "monada_").setValue(unit.title);
    }

    // Only a line with neither a position nor an item is numbered here. Steps of 10 leave room
    // between lines: after 20 comes 30.
    if (isBlankField(field(dataset, "order")) && isBlankField(field(dataset, "Eidos"))) {
        lastFreeLinePosition_ += 10;
        field(dataset, "order").setValue(lastFreeLinePosition_);
    }
    if (isBlankField(field(dataset, "Posothta"))) field(dataset, "Posothta").setValue(1.0);
    if (isBlankField(field(dataset, "Ekptvsh"))) field(dataset, "Ekptvsh").setValue(0.0);
    if (isBlankField(field(dataset, "Timh"))) field(dataset, "Timh").setValue(0.0);
}

// Each amount builds on the one before. Quantity 3, price 10, discount 10 and VAT 24 give mefpa_
// 12.4, monadameekptvsh_ 9, synolo_ 27, synolomefpa_ 33.48 and ajiafpa_ 6.48.
void DocumentDatasets::computeLineValues(db::Dataset& dataset) {
    const long double quantity = field(dataset, "Posothta").asFloat();
    // Physical values per line are not kept in this system: these products come out 0.
    const struct {
        const char* total;
        const char* perLine;
    } physical[] = {{"ogkos_pos", "ogkos_"}, {"embado_pos", "embado_"}, {"baros_pos", "baros_"}, {"ajia_pos", "ajia_"}};
    for (const auto& p : physical)
        field(dataset, p.total).setValue(static_cast<double>(field(dataset, p.perLine).asFloat() * quantity));

    const int position = dataset.recNo();
    field(dataset, "aa_").setValue(position >= 1 ? QString::number(position) : QStringLiteral("ΝΓ"));

    const PriceDisplay display = priceDisplayOf(currentValue(eidhpar, "Emf_timvn").toInt());
    // Placed after the physical totals and the row label, which are set for every display mode;
    // the money fields below are not touched in this one.
    if (display == PriceDisplay::noLineValues) return;

    const long double price = field(dataset, "Timh").asFloat();
    const long double rate = field(dataset, "fpa_").asFloat();
    const long double discountPercent = field(dataset, "Ekptvsh").asFloat();
    db::Field& priceWithVat = field(dataset, "mefpa_");
    db::Field& discountedPrice = field(dataset, "monadameekptvsh_");
    db::Field& net = field(dataset, "synolo_");
    db::Field& withVat = field(dataset, "synolomefpa_");
    db::Field& vatAmount = field(dataset, "ajiafpa_");

    priceWithVat.setValue(static_cast<double>(price + (rate * price) / 100));
    discountedPrice.setValue(static_cast<double>(price - (discountPercent * price) / 100));
    // Read back from the field, so the net total rests on the discounted price the field holds.
    const long double discounted = discountedPrice.asFloat();
    net.setValue(static_cast<double>(quantity * discounted));
    withVat.setValue(static_cast<double>(net.asFloat() + (rate * (quantity * discounted)) / 100));
    vatAmount.setValue(static_cast<double>(static_cast<long double>(withVat.asFloat()) - net.asFloat()));

    // Must follow the calculation, as the VAT amount is derived from the totals cleared here. In
    // the example above synolomefpa_ becomes 6.48, ajiafpa_ keeps 6.48 and the other three become
    // 0.
    if (display == PriceDisplay::onlyVatAmount) {
        priceWithVat.setValue(0.0);
        discountedPrice.setValue(0.0);
        net.setValue(0.0);
        withVat.setValue(vatAmount.asFloat());
    }
}

QString DocumentDatasets::lineMovementText(const db::Field& sender) const { return sender.asString(); }

}  // namespace velka::erp
