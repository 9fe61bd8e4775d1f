// Document lines: completion when a line is posted and its money values.
#include "erp/current_row.h"
#include "erp/erp_datasets.h"
#include "util/number_text.h"
#include "util/text.h"

#include <cmath>

namespace velka::erp {

namespace {

bool isBlank(const db::Field& f) { return IsBlank(f.asString()); }

}  // namespace

void ErpDatasets::completeLineBeforePost(db::Dataset& DataSet) {
    linesChangedSinceTotals_ = true;

    db::Field& aapar = field(DataSet, "Aapar");
    if (!isBlank(aapar) && aapar.asInteger() >= 0)
        return;  // the caller linked the line itself and filled it as it wants it
    aapar.setValue(currentValue(pvlhseis, "Aa"));

    if (isBlank(field(DataSet, "fpa_"))) {
        const QString sel = settings_.accessSetting(QStringLiteral("#"), QStringLiteral("main"),
                                                    QStringLiteral("fpa_sel"), {}, SettingMode::restore);
        // A value naming no row (not even a number) leaves `fpa` where it is.
        if (IsBlank(sel))
            fpa.first();
        else
            fpa.locate(QStringLiteral("Aa"), sel);
        // The VAT status comes from the customer row in view, or, for document types with
        // recipients, from the document's own customer.
        const int status = currentValue(eidhpar, "Paradosh").toInt() <= 0 ? currentValue(pelates, "foros").toInt()
                                                                          : currentValue(pvlhseis, "_foros").toInt();
        const double rate = currentValue(fpa, "Fpa").toDouble();
        field(DataSet, "fpa_").setValue(customerVatRate(rate, vatStatusOf(status)));
    }

    if (isBlank(field(DataSet, "monada_"))) {
        const QString sel = settings_.accessSetting(QStringLiteral("#"), QStringLiteral("main"),
                                                    QStringLiteral("monades_sel"), {}, SettingMode::restore);
        // An empty value names no unit: the first unit is taken.
        if (!monades.locate(QStringLiteral("Aa"), sel)) monades.first();
        field(DataSet, "Monada").setValue(currentValue(monades, "Aa"));
        field(DataSet, "monada_").setValue(currentValue(monades, "Monades"));
    }

    if (isBlank(field(DataSet, "order")) && isBlank(field(DataSet, "Eidos"))) {
        lastFreeLinePosition_ += 10;
        field(DataSet, "order").setValue(lastFreeLinePosition_);
    }
    if (isBlank(field(DataSet, "Posothta"))) field(DataSet, "Posothta").setValue(1.0);
    if (isBlank(field(DataSet, "Ekptvsh"))) field(DataSet, "Ekptvsh").setValue(0.0);
    if (isBlank(field(DataSet, "Timh"))) field(DataSet, "Timh").setValue(0.0);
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

void ErpDatasets::computeLineValues(db::Dataset& DataSet) {
    const long double posothta = field(DataSet, "Posothta").asFloat();
    // Physical values per line are not kept in this system: these products come out 0.
    const struct {
        const char* total;
        const char* perLine;
    } physical[] = {{"ogkos_pos", "ogkos_"}, {"embado_pos", "embado_"}, {"baros_pos", "baros_"}, {"ajia_pos", "ajia_"}};
    for (const auto& p : physical)
        field(DataSet, p.total).setValue(static_cast<double>(field(DataSet, p.perLine).asFloat() * posothta));

    const int position = DataSet.recNo();
    field(DataSet, "aa_").setValue(position >= 1 ? QString::number(position) : QStringLiteral("ΝΓ"));

    const PriceDisplay display = priceDisplayOf(currentValue(eidhpar, "Emf_timvn").toInt());
    if (display == PriceDisplay::noLineValues) return;

    const long double timh = field(DataSet, "Timh").asFloat();
    const long double rate = field(DataSet, "fpa_").asFloat();
    const long double ekptvsh = field(DataSet, "Ekptvsh").asFloat();
    db::Field& mefpa = field(DataSet, "mefpa_");
    db::Field& monadameekptvsh = field(DataSet, "monadameekptvsh_");
    db::Field& synolo = field(DataSet, "synolo_");
    db::Field& synolomefpa = field(DataSet, "synolomefpa_");
    db::Field& ajiafpa = field(DataSet, "ajiafpa_");

    mefpa.setValue(static_cast<double>(timh + (rate * timh) / 100));
    monadameekptvsh.setValue(static_cast<double>(timh - (ekptvsh * timh) / 100));
    const long double discounted = monadameekptvsh.asFloat();
    synolo.setValue(static_cast<double>(posothta * discounted));
    synolomefpa.setValue(static_cast<double>(synolo.asFloat() + (rate * (posothta * discounted)) / 100));
    ajiafpa.setValue(static_cast<double>(static_cast<long double>(synolomefpa.asFloat()) - synolo.asFloat()));

    if (display == PriceDisplay::onlyVatAmount) {
        mefpa.setValue(0.0);
        monadameekptvsh.setValue(0.0);
        synolo.setValue(0.0);
        synolomefpa.setValue(ajiafpa.asFloat());
    }
}

void ErpDatasets::setNumberText(db::Field& Sender, const QString& Text) { Sender.setValue(CleanTextToFloat(Text)); }

QString ErpDatasets::lineMovementText(const db::Field& Sender) const { return Sender.asString(); }

}  // namespace velka::erp
