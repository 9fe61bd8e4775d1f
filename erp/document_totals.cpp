// Document totals over the lines `grammes` holds, and the display values of a document row.
#include "erp/coded_values.h"
#include "erp/current_row.h"
#include "erp/document_datasets.h"
#include "util/text.h"

namespace velka::erp {

namespace {

// Empty lines and, by the document type's combined-product mode, some line kinds stay out.
bool lineCounts(db::Dataset& lines, int combinedProductsMode) {
    // The three texts are joined so that a line is dropped only when all of them are blank.
    if (isBlank(field(lines, "KvdikosEidoys").asString() + field(lines, "Eidos").asString() +
                field(lines, "PerigrafhEidoys").asString()))
        return false;
    // Lines of type 0 or below count in every mode. For lines of types 0, 1 and 2, mode 2 counts 0
    // and 1, mode 3 counts 0 and 2, and other modes count all three.
    const int type = field(lines, "type").asInteger();
    if (type <= 0) return true;
    if (combinedProductsMode == 2) return type < 2;
    if (combinedProductsMode == 3) return type == 2;
    return true;
}

// Sums in doubles, each addition rounded to a double.
struct LineSums {
    double withVat = 0, net = 0, countedQuantity = 0, otherUnitsNet = 0, atListPrice = 0;
    double volume = 0, area = 0, weight = 0, value = 0;
    double pos1 = 0, pos2 = 0, sum1 = 0, sum2 = 0;

    // Adds the line current in the dataset; the caller moves the cursor and has already applied
    // lineCounts().
    void add(db::Dataset& line) {
        const double quantity = field(line, "Posothta").asFloat();
        const double lineTotal = field(line, "synolo_").asFloat();
        const int unit = field(line, "Monada").asInteger();
        withVat += field(line, "synolomefpa_").asFloat();
        net += lineTotal;
        // Counted units add their quantity, other units their net amount. A counted line of 3 with
        // net 30 and another of 2.5 with net 10 give countedQuantity 3, otherUnitsNet 10 and net
        // 40.
        if (isCountedUnit(unit))
            countedQuantity += quantity;
        else
            otherUnitsNet += lineTotal;
        // Product and sum are formed in long double and rounded once, on storing. Rounding the
        // product first could change the last digits.
        atListPrice =
            static_cast<double>(atListPrice + static_cast<long double>(quantity) * field(line, "Timh").asFloat());
        volume += field(line, "ogkos_pos").asFloat();
        area += field(line, "embado_pos").asFloat();
        weight += field(line, "baros_pos").asFloat();
        value += field(line, "ajia_pos").asFloat();
        pos1 += field(line, "quantity1").asFloat();
        pos2 += field(line, "quantity2").asFloat();
        // Lines without a conversion factor add nothing to the converted quantities.
        if (const double factor = field(line, "posothta_diak").asFloat(); factor != 0)
            sum1 = static_cast<double>(sum1 + static_cast<long double>(quantity) / factor);
        // Uses the second conversion factor in the same way: quantity 10 with factor 4 adds 2.5.
        // The test for 0 also avoids a division by zero.
        if (const double factor = field(line, "quantity_diak").asFloat(); factor != 0)
            sum2 = static_cast<double>(sum2 + static_cast<long double>(quantity) / factor);
    }
};

// Screen updates of the lines stay suspended for the pass, also when it fails.
class ControlsDisabled {
public:
    explicit ControlsDisabled(db::Dataset& ds) : ds_(ds) { ds_.disableControls(); }
    ~ControlsDisabled() { ds_.enableControls(); }
    // A copy would enable the controls a second time when destroyed, breaking the pairing with the
    // one disable.
    ControlsDisabled(const ControlsDisabled&) = delete;
    ControlsDisabled& operator=(const ControlsDisabled&) = delete;

private:
    db::Dataset& ds_;
};

// A row already in edit or insert state is left as it is, so a new document row stays an insert.
void startEditing(db::Dataset& ds) {
    if (ds.state() != db::DatasetState::edit && ds.state() != db::DatasetState::insert) ds.edit();
}

}  // namespace

// Returns no value when the lines have not changed since the last totals, and zeros when there are
// no lines.
std::optional<DocumentTotals> DocumentDatasets::computeDocumentTotals(TotalsUpdate update) {
    if (update == TotalsUpdate::always) linesChangedSinceTotals_ = true;

    // Checked before the change flag, so a document without lines gets its zeros even under
    // TotalsUpdate::whenLinesChanged.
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
    // A value that is no number reads as 0, a mode in which every line kind counts.
    const int combinedProductsMode = currentValue(eidhpar, "related_products").toInt();
    // State and row number have to be read before first(), which ends the insert and moves the
    // cursor.
    const bool wasInserting = grammes.state() == db::DatasetState::insert;
    const int rememberedRow = grammes.recNo();
    try {
        // Lives until the end of the try block, so the cursor is back in place before the screen
        // updates resume.
        ControlsDisabled quiet(grammes);
        grammes.first();  // posts a pending line, drops an untouched new one
        // Dropping the untouched new line may leave the dataset empty, hence the test besides
        // eof().
        for (; !grammes.isEmpty() && !grammes.eof(); grammes.next())
            if (lineCounts(grammes, combinedProductsMode)) sums.add(grammes);
        // The pass ended any insert, so a new line is opened again for the user. Otherwise the
        // cursor returns to its row, provided that number still exists.
        if (wasInserting)
            grammes.append();
        else if (rememberedRow >= 1 && rememberedRow <= grammes.recordCount())
            grammes.moveTo(rememberedRow);
    } catch (...) {
        linesChangedSinceTotals_ = false;  // a failed post of the pending line had marked the lines again
        throw;
    }

    // Editing starts only once all lines are summed, so an error among them comes before any
    // document field is touched.
    startEditing(pvlhseis);
    field(pvlhseis, "synolofpa_").setValue(sums.net);
    field(pvlhseis, "loipes_").setValue(sums.otherUnitsNet);
    field(pvlhseis, "synolonpe_").setValue(sums.atListPrice);
    field(pvlhseis, "synolo_").setValue(sums.withVat);
    field(pvlhseis, "synoloposothtas_").setValue(sums.countedQuantity);
    // The percentage by which the net total lies below the list price total: 150 against 200 gives
    // 100 - 15000 / 200 = 25. A net total above list price gives a negative figure, and a list
    // total of 0 gives 0 instead of a division by zero.
    const double discount =
        sums.atListPrice == 0
            ? 0.0
            : static_cast<double>(100 - (100 * static_cast<long double>(sums.net)) / sums.atListPrice);
    field(pvlhseis, "synolikopososto").setValue(discount);
    field(pvlhseis, "ogkos_syn").setValue(sums.volume);
    field(pvlhseis, "embado_syn").setValue(sums.area);
    field(pvlhseis, "baros_syn").setValue(sums.weight);
    field(pvlhseis, "ajia_syn").setValue(sums.value);
    // Display values of the row being edited: they stay until its next recalculation.
    field(pvlhseis, "pos1").setValue(sums.pos1);
    field(pvlhseis, "pos2").setValue(sums.pos2);
    field(pvlhseis, "sum1").setValue(sums.sum1);
    field(pvlhseis, "sum2").setValue(sums.sum2);
    return DocumentTotals{sums.net, sums.withVat, sums.countedQuantity};
}

void DocumentDatasets::computeDocumentFields(db::Dataset& dataset) {
    // The names are written out in full because they do not follow from the prefix: the first
    // party's phone is "_thlefwno", the others end in "thlefvno".
    const struct {
        const char* tradeName;
        const char* firstName;
        const char* surname;
        const char* phoneAndMobile;
        const char* phone;
        const char* mobile;
    } parties[] = {
        {"_epvnymia", "_onoma", "_epiueto", "_thlkin", "_thlefwno", "_kinhto"},
        {"p_epvnymia", "p_onoma", "p_epiueto", "p_thlkin", "p_thlefvno", "p_kinhto"},
        {"s_epvnymia", "s_onoma", "s_epiueto", "s_thlkin", "s_thlefvno", "s_kinhto"},
    };
    for (const auto& party : parties) {
        // The field is both source and target: its trade name is read first, then replaced by the
        // display name built from all three parts.
        db::Field& name = field(dataset, party.tradeName);
        name.setValue(CustomerDatasets::displayName(name.asString(), field(dataset, party.firstName).asString(),
                                                    field(dataset, party.surname).asString(),
                                                    CustomerDatasets::NameForm::tradeName));
        const QString phone = field(dataset, party.phone).asString();
        const QString mobile = field(dataset, party.mobile).asString();
        // Stays empty when both numbers are blank and is still written, so no earlier text
        // remains. "210" and "694" become "210,694"; a single number stands without a comma.
        QString phones;
        if (!isBlank(phone) && !isBlank(mobile))
            phones = phone + QLatin1Char(',') + mobile;
        else if (!isBlank(phone))
            phones = phone;
        else if (!isBlank(mobile))
            phones = mobile;
        field(dataset, party.phoneAndMobile).setValue(phones);
    }
}

}  // namespace velka::erp
