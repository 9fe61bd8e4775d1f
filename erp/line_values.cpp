// Document lines: completion when a line is posted and its money values.
#include "erp/current_row.h"
#include "erp/erp_datasets.h"
#include "util/number_text.h"
#include "util/text.h"

#include <cmath>

namespace velka::erp {

namespace {

bool isBlankField(const db::Field& f) { return isBlank(f.asString()); }

}  // namespace

void ErpDatasets::completeLineBeforePost(db::Dataset& dataset) {
    linesChangedSinceTotals_ = true;

    db::Field& documentLink = field(dataset, "Aapar");
    if (!isBlankField(documentLink) && documentLink.asInteger() >= 0)
        return;  // the caller linked the line itself and filled it as it wants it
    documentLink.setValue(currentValue(pvlhseis, "Aa"));

    if (isBlankField(field(dataset, "fpa_"))) {
        const QString sel = settings_.accessSetting(QStringLiteral("#"), QStringLiteral("main"),
                                                    QStringLiteral("fpa_sel"), {}, SettingMode::restore);
        // A value naming no row (not even a number) leaves `fpa` where it is.
        if (isBlank(sel))
            fpa.first();
        else
            fpa.locate(QStringLiteral("Aa"), sel);
        // The VAT status comes from the customer row in view, or, for document types with
        // recipients, from the document's own customer.
        const int status = currentValue(eidhpar, "Paradosh").toInt() <= 0 ? currentValue(pelates, "foros").toInt()
                                                                          : currentValue(pvlhseis, "_foros").toInt();
        const double rate = currentValue(fpa, "Fpa").toDouble();
        field(dataset, "fpa_").setValue(customerVatRate(rate, vatStatusOf(status)));
    }

    if (isBlankField(field(dataset, "monada_"))) {
        const QString sel = settings_.accessSetting(QStringLiteral("#"), QStringLiteral("main"),
                                                    QStringLiteral("monades_sel"), {}, SettingMode::restore);
        // An empty value names no unit: the first unit is taken.
        if (!monades.locate(QStringLiteral("Aa"), sel)) monades.first();
        field(dataset, "Monada").setValue(currentValue(monades, "Aa"));
        field(dataset, "monada_").setValue(currentValue(monades, "Monades"));
    }

    if (isBlankField(field(dataset, "order")) && isBlankField(field(dataset, "Eidos"))) {
        lastFreeLinePosition_ += 10;
        field(dataset, "order").setValue(lastFreeLinePosition_);
    }
    if (isBlankField(field(dataset, "Posothta"))) field(dataset, "Posothta").setValue(1.0);
    if (isBlankField(field(dataset, "Ekptvsh"))) field(dataset, "Ekptvsh").setValue(0.0);
    if (isBlankField(field(dataset, "Timh"))) field(dataset, "Timh").setValue(0.0);
}

double ErpDatasets::customerVatRate(double rate, VatStatus status) {
    const QString rateField = QStringLiteral("Fpa");
    switch (status) {
    case VatStatus::zeroRate:
        if (fpa.locate(rateField, 0.0) && field(fpa, "Meivmeno").asInteger() >= 0)
            return std::nearbyint(field(fpa, "Fpa").asFloat());
        break;
    case VatStatus::secondaryRate:
        if (fpa.locate(rateField, rate) && field(fpa, "Meivmeno").asInteger() >= 0)
            return field(fpa, "meivmeno_").asFloat();
        break;
    case VatStatus::standardRate: break;
    }
    return rate;
}

void ErpDatasets::computeLineValues(db::Dataset& dataset) {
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
    const long double discounted = discountedPrice.asFloat();
    net.setValue(static_cast<double>(quantity * discounted));
    withVat.setValue(static_cast<double>(net.asFloat() + (rate * (quantity * discounted)) / 100));
    vatAmount.setValue(static_cast<double>(static_cast<long double>(withVat.asFloat()) - net.asFloat()));

    if (display == PriceDisplay::onlyVatAmount) {
        priceWithVat.setValue(0.0);
        discountedPrice.setValue(0.0);
        net.setValue(0.0);
        withVat.setValue(vatAmount.asFloat());
    }
}

void ErpDatasets::setNumberText(db::Field& sender, const QString& text) { sender.setValue(cleanTextToFloat(text)); }

QString ErpDatasets::lineMovementText(const db::Field& sender) const { return sender.asString(); }

}  // namespace velka::erp
