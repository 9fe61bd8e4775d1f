// Customers ("pelates"), tax offices ("doy") and the lookup sources of customers (relations,
// cities, professions): their field lists, the customers' display name, and what a run does with
// the tables the customer import writes.
//
// The constructor only defines field lists and wires events: it opens nothing and sends nothing
// to the database. The hooks raise what their datasets raise.
#pragma once

#include "db/connection.h"
#include "db/dataset.h"
#include "erp/erp_table.h"
#include "erp/imported_table.h"
#include "erp/record_hooks.h"

#include <QString>
#include <vector>

namespace velka::erp {

class CustomerDatasets {
    // Declared first: the datasets below are made on it.
    db::Connection& connection_;

public:
    // `answerTexts` is a lookup source of the relations. The connection, `hooks` and
    // `answerTexts` must outlive this object.
    CustomerDatasets(db::Connection& connection, RecordHooks& hooks, db::Dataset& answerTexts);
    CustomerDatasets(const CustomerDatasets&) = delete;
    CustomerDatasets& operator=(const CustomerDatasets&) = delete;

    // The tables the customer import writes.
    ErpTable customers() { return ErpTable(pelates); }
    ErpTable taxOffices() { return ErpTable(doy); }

    // The customers as the documents' lookups read them (customer, recipient, assignor).
    db::Dataset& lookupSource() { return pelates; }
    // The VAT status ("foros") of the customer row in view; 0 when there is none.
    int currentVatStatus() const;

    // Display name: trade name, or first name + " " + surname (surname alone without a first
    // name); with NameForm::tradeAndPersonName the trade name followed by " - " and the person name.
    enum class NameForm { tradeName, tradeAndPersonName };
    static QString displayName(const QString& tradeName, const QString& firstName, const QString& surname,
                               NameForm form);

    // The local sort orders of the lookup sources (relations, cities, professions, tax offices).
    void applyLookupSortOrders();
    // Drops the edits under way of customers and tax offices (dropPendingEdit).
    void dropPendingEdits(RowsAfterDrop rows) noexcept;
    // Appends customers and tax offices with the columns the import writes.
    void addImportedTables(std::vector<ImportedTable>& tables) const;

private:
    // Tests drive the hooks on the datasets themselves (tests/support).
    friend struct ErpDatasetsTestAccess;

    void defineDatasets(db::Dataset& answerTexts);
    void computeCustomerFields(db::Dataset& dataset);

    db::Dataset pelates{&connection_, QStringLiteral("pelates")};
    db::Dataset doy{&connection_, QStringLiteral("doy")};
    db::Dataset sxeseis{&connection_, QStringLiteral("sxeseis")};
    db::Dataset poleis{&connection_, QStringLiteral("poleis")};
    db::Dataset epaggelmata{&connection_, QStringLiteral("epaggelmata")};
};

}  // namespace velka::erp
