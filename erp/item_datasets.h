// Items ("apouhkh") with their custom-field titles, groups, categories, units and VAT rates:
// their field lists, the items' display prices, the VAT rate and the unit a document line takes,
// and what a run does with the tables the product import writes.
//
// The constructor only defines field lists and wires events: it opens nothing and sends nothing
// to the database. The hooks raise what their datasets raise.
#pragma once

#include "db/connection.h"
#include "db/dataset.h"
#include "erp/coded_values.h"
#include "erp/erp_table.h"
#include "erp/imported_table.h"
#include "erp/record_hooks.h"

#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

namespace velka::erp {

// A unit as a document line takes it: its number ("Aa") and its title ("Monades").
struct LineUnit {
    QVariant number;
    QVariant title;
};

class ItemDatasets {
    // Declared first: the datasets below are made on it.
    db::Connection& connection_;

public:
    // `answerTexts` is a lookup source of items and item fields. The connection, `hooks` and
    // `answerTexts` must outlive this object.
    ItemDatasets(db::Connection& connection, RecordHooks& hooks, db::Dataset& answerTexts);
    ItemDatasets(const ItemDatasets&) = delete;
    ItemDatasets& operator=(const ItemDatasets&) = delete;

    // The tables the product import writes.
    ErpTable items() { return ErpTable(apouhkh); }
    ErpTable itemGroups() { return ErpTable(omades); }

    // Opens the item fields when they are closed.
    void openItemFields();
    // Reopens the items with immediate posts.
    void openItemsForImport();

    // --- VAT rates and units ----------------------------------------------------------------
    // Opens the VAT rates when they are closed.
    void openVatRates();
    // The rate ("Fpa", as text) of the VAT rate row `number`; empty when there is none.
    // Requires: openVatRates().
    std::optional<QString> vatRateText(int number);
    // Makes the VAT rate row `number` current (the first row when `number` is blank; a value
    // naming no row, not even a number, leaves the current row) and returns its rate; 0 when
    // there is no current row. Raises DatabaseError when the rates are closed.
    double chooseVatRate(const QString& number);
    // The VAT rate that applies to `rate` for a customer of VAT status `status`. Moves the
    // current row of the VAT rates. Requires: openVatRates().
    double customerVatRate(double rate, VatStatus status);
    // Makes the unit `number` current (the first unit when no unit has that number, an empty
    // one included) and returns it.
    LineUnit chooseUnit(const QString& number);
    // The units as the document lines' lookup reads them.
    db::Dataset& unitsLookupSource() { return monades; }

    // --- A run --------------------------------------------------------------------------------
    // Drops the edits under way of items and groups (dropPendingEdit).
    void dropPendingEdits(RowsAfterDrop rows) noexcept;
    // Appends items, item fields and groups with the columns the product import needs.
    void addImportedTables(std::vector<ImportedTable>& tables) const;
    // Appends the VAT rates and units, which the completion of document lines reads.
    void addLineSourceTables(std::vector<ImportedTable>& tables) const;

private:
    // Tests drive the hooks on the datasets themselves (tests/support).
    friend struct ErpDatasetsTestAccess;

    void defineDatasets(db::Dataset& answerTexts);
    void computeItemFields(db::Dataset& dataset);

    db::Dataset apouhkh{&connection_, QStringLiteral("apouhkh")};
    db::Dataset apouhkh_pedia{&connection_, QStringLiteral("apouhkh_pedia")};
    db::Dataset omades{&connection_, QStringLiteral("omades")};
    db::Dataset kathgories{&connection_, QStringLiteral("kathgories")};
    db::Dataset monades{&connection_, QStringLiteral("monades")};
    db::Dataset fpa{&connection_, QStringLiteral("fpa")};
    db::Dataset fpam{&connection_, QStringLiteral("fpam")};
};

}  // namespace velka::erp
