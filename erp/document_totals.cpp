// Document totals over the lines `grammes` holds, and the display values of a document row.
#include "erp/coded_values.h"
#include "erp/current_row.h"
#include "erp/erp_datasets.h"
#include "util/text.h"

namespace velka::erp {

namespace {

// Empty lines and, by the document type's combined-product mode, some line kinds stay out.
bool lineCounts(db::Dataset& lines, int related_products) {
    if (IsBlank(field(lines, "KvdikosEidoys").asString() + field(lines, "Eidos").asString() +
                field(lines, "PerigrafhEidoys").asString()))
        return false;
    const int type = field(lines, "type").asInteger();
    if (type <= 0) return true;
    if (related_products == 2) return type < 2;
    if (related_products == 3) return type == 2;
    return true;
}

// Sums in doubles, each addition rounded to a double.
struct LineSums {
    double synolo = 0, synolofpa = 0, synoloposothtas = 0, loipes = 0, synolonpe = 0;
    double ogkos = 0, embado = 0, baros = 0, ajia = 0;
    double pos1 = 0, pos2 = 0, sum1 = 0, sum2 = 0;

    void add(db::Dataset& line) {
        const double posothta = field(line, "Posothta").asFloat();
        const double lineTotal = field(line, "synolo_").asFloat();
        const int monada = field(line, "Monada").asInteger();
        synolo += field(line, "synolomefpa_").asFloat();
        synolofpa += lineTotal;
        if (isCountedUnit(monada))
            synoloposothtas += posothta;
        else
            loipes += lineTotal;
        synolonpe = static_cast<double>(synolonpe + static_cast<long double>(posothta) * field(line, "Timh").asFloat());
        ogkos += field(line, "ogkos_pos").asFloat();
        embado += field(line, "embado_pos").asFloat();
        baros += field(line, "baros_pos").asFloat();
        ajia += field(line, "ajia_pos").asFloat();
        pos1 += field(line, "quantity1").asFloat();
        pos2 += field(line, "quantity2").asFloat();
        // Lines without a conversion factor add nothing to the converted quantities.
        if (const double factor = field(line, "posothta_diak").asFloat(); factor != 0)
            sum1 = static_cast<double>(sum1 + static_cast<long double>(posothta) / factor);
        if (const double factor = field(line, "quantity_diak").asFloat(); factor != 0)
            sum2 = static_cast<double>(sum2 + static_cast<long double>(posothta) / factor);
    }
};

// Screen updates of the lines stay suspended for the pass, also when it fails.
class ControlsDisabled {
public:
    explicit ControlsDisabled(db::Dataset& ds) : ds_(ds) { ds_.disableControls(); }
    ~ControlsDisabled() { ds_.enableControls(); }
    ControlsDisabled(const ControlsDisabled&) = delete;
    ControlsDisabled& operator=(const ControlsDisabled&) = delete;

private:
    db::Dataset& ds_;
};

void startEditing(db::Dataset& ds) {
    if (ds.state() != db::DatasetState::edit && ds.state() != db::DatasetState::insert) ds.edit();
}

}  // namespace

std::optional<DocumentTotals> ErpDatasets::computeDocumentTotals(TotalsUpdate update) {
    if (update == TotalsUpdate::always) linesChangedSinceTotals_ = true;

    if (!grammes.isActive() || grammes.isEmpty()) {
        startEditing(pvlhseis);
        field(pvlhseis, "synolofpa_").setValue(0.0);
        field(pvlhseis, "synolo_").setValue(0.0);
        field(pvlhseis, "synoloposothtas_").setValue(0.0);
        return DocumentTotals{};
    }
    if (!linesChangedSinceTotals_) return std::nullopt;
    linesChangedSinceTotals_ = false;

    LineSums sums;
    const int related_products = currentValue(eidhpar, "related_products").toInt();
    const bool wasInserting = grammes.state() == db::DatasetState::insert;
    const int rememberedRow = grammes.recNo();
    try {
        ControlsDisabled quiet(grammes);
        grammes.first();  // posts a pending line, drops an untouched new one
        for (; !grammes.isEmpty() && !grammes.eof(); grammes.next())
            if (lineCounts(grammes, related_products)) sums.add(grammes);
        if (wasInserting)
            grammes.append();
        else if (rememberedRow >= 1 && rememberedRow <= grammes.recordCount())
            grammes.moveTo(rememberedRow);
    } catch (...) {
        linesChangedSinceTotals_ = false;  // a failed post of the pending line had marked the lines again
        throw;
    }

    startEditing(pvlhseis);
    field(pvlhseis, "synolofpa_").setValue(sums.synolofpa);
    field(pvlhseis, "loipes_").setValue(sums.loipes);
    field(pvlhseis, "synolonpe_").setValue(sums.synolonpe);
    field(pvlhseis, "synolo_").setValue(sums.synolo);
    field(pvlhseis, "synoloposothtas_").setValue(sums.synoloposothtas);
    const double discount =
        sums.synolonpe == 0
            ? 0.0
            : static_cast<double>(100 - (100 * static_cast<long double>(sums.synolofpa)) / sums.synolonpe);
    field(pvlhseis, "synolikopososto").setValue(discount);
    field(pvlhseis, "ogkos_syn").setValue(sums.ogkos);
    field(pvlhseis, "embado_syn").setValue(sums.embado);
    field(pvlhseis, "baros_syn").setValue(sums.baros);
    field(pvlhseis, "ajia_syn").setValue(sums.ajia);
    // Display values of the row being edited: they stay until its next recalculation.
    field(pvlhseis, "pos1").setValue(sums.pos1);
    field(pvlhseis, "pos2").setValue(sums.pos2);
    field(pvlhseis, "sum1").setValue(sums.sum1);
    field(pvlhseis, "sum2").setValue(sums.sum2);
    return DocumentTotals{sums.synolofpa, sums.synolo, sums.synoloposothtas};
}

void ErpDatasets::computeDocumentFields(db::Dataset& DataSet) {
    const struct {
        const char* epvnymia;
        const char* onoma;
        const char* epiueto;
        const char* thlkin;
        const char* thlefvno;
        const char* kinhto;
    } parties[] = {
        {"_epvnymia", "_onoma", "_epiueto", "_thlkin", "_thlefwno", "_kinhto"},
        {"p_epvnymia", "p_onoma", "p_epiueto", "p_thlkin", "p_thlefvno", "p_kinhto"},
        {"s_epvnymia", "s_onoma", "s_epiueto", "s_thlkin", "s_thlefvno", "s_kinhto"},
    };
    for (const auto& party : parties) {
        db::Field& name = field(DataSet, party.epvnymia);
        name.setValue(displayName(name.asString(), field(DataSet, party.onoma).asString(),
                                  field(DataSet, party.epiueto).asString(), NameForm::tradeName));
        const QString phone = field(DataSet, party.thlefvno).asString();
        const QString mobile = field(DataSet, party.kinhto).asString();
        QString phones;
        if (!IsBlank(phone) && !IsBlank(mobile))
            phones = phone + QLatin1Char(',') + mobile;
        else if (!IsBlank(phone))
            phones = phone;
        else if (!IsBlank(mobile))
            phones = mobile;
        field(DataSet, party.thlkin).setValue(phones);
    }
}

}  // namespace velka::erp
