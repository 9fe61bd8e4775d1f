// The POS script: every declared column of the POS queries exists with its type and
// nullability, the tables read by name have their columns, and what the imports filter by is
// indexed.
#include <gtest/gtest.h>

#include "pos/pos_columns.h"
#include "tests/schema/schema_database.h"

namespace velka::test {
namespace {

using db::DataType;

// The catalogue's type codes (RDB$FIELD_TYPE) of the types the POS tables use.
DataType typeOf(const CatalogColumn& column) {
    switch (column.fieldType) {
    case 7: return DataType::smallint;
    case 8: return DataType::integer;
    case 12: return DataType::date;
    case 14: return DataType::fixedText;
    case 23: return DataType::boolean;
    case 27: return DataType::floating;
    case 35: return DataType::dateTime;
    case 37: return DataType::text;
    // ADD_FAILURE records the failure and lets the function go on, which it must, since it has to
    // return a value.
    default: ADD_FAILURE() << "unexpected type " << column.fieldType << " of " << column.name.toStdString();
    }
    // Reached only for an unexpected type code, when the test has already failed.
    return DataType::blob;
}

// Declared and catalogued columns both go through this function, so they compare as plain strings
// and a mismatch prints readable text instead of raw structs.
std::string describe(const QString& name, DataType type, int size, bool required) {
    return QStringLiteral("%1 %2%3")
        .arg(name, db::typeName(type, size), required ? QStringLiteral(" required") : QString())
        .toStdString();
}

// The tests only read the catalogue, so one empty database serves the whole suite while each test
// opens and closes its own connection. The connection must be gone before the suite's teardown
// drops the database.
class PosSchema : public ::testing::Test {
protected:
    static void SetUpTestSuite() { database_ = new SchemaDatabase(SchemaKind::pos); }
    static void TearDownTestSuite() {
        delete database_;
        database_ = nullptr;
    }
    void SetUp() override { connection_ = database_->connect(); }
    void TearDown() override { connection_.reset(); }

    static SchemaDatabase* database_;
    std::unique_ptr<db::Connection> connection_;
};

SchemaDatabase* PosSchema::database_ = nullptr;

struct DeclaredTable {
    const char* table;
    // A pointer to the function that returns the declarations, called when the test runs and not
    // while this static table is set up.
    const std::vector<db::ColumnDeclaration>& (*columns)();
};

// PHONES, REGIONS and INCLUDED are not here; a later test checks them by column name only.
const DeclaredTable declaredTables[] = {
    {"CATEGORIES", &pos::categoriesColumns},
    {"ORDERS", &pos::ordersColumns},
    {"ORDERDETAILS", &pos::orderdetailsColumns},
    {"CUSTOMERS", &pos::customersColumns},
    {"KINDS", &pos::kindsColumns},
    {"INGREDIENTS", &pos::ingredientsColumns},
    {"INCLUDEDPREFIXES", &pos::includedprefixesColumns},
};

TEST_F(PosSchema, EveryTableHoldsExactlyTheDeclaredColumnsInOrder) {
    for (const DeclaredTable& t : declaredTables) {
        SCOPED_TRACE(t.table);
        std::vector<std::string> expected;
        // The vectors are compared whole, so a missing, extra or reordered column fails just like
        // a wrong type.
        for (const db::ColumnDeclaration& c : t.columns())
            expected.push_back(describe(c.name, c.type, c.size, c.required));
        std::vector<std::string> actual;
        for (const CatalogColumn& c : catalogColumns(*connection_, QString::fromLatin1(t.table))) {
            const DataType type = typeOf(c);
            // A length means something only for text, so other types are described with size 0 and
            // their declarations must come out the same way.
            const bool sized = type == DataType::text || type == DataType::fixedText;
            actual.push_back(describe(c.name, type, sized ? c.length : 0, c.notNull));
        }
        EXPECT_EQ(actual, expected);
    }
}

TEST_F(PosSchema, TablesReadByNameHaveTheirColumns) {
    const struct {
        const char* table;
        QStringList columns;
    } cases[] = {
        {"PHONES", {"ID", "CUSTOMER", "PHONE"}},
        {"REGIONS", {"ID", "NAME"}},
        {"INCLUDED", {"ID", "ORDERDETAIL", "INGREDIENT", "DETAILS", "QTY", "PRICE"}},
    };
    for (const auto& c : cases) {
        QStringList actual;
        for (const CatalogColumn& column : catalogColumns(*connection_, QString::fromLatin1(c.table)))
            actual << column.name;
        EXPECT_EQ(actual, c.columns) << c.table;
    }
    // Compares the complete sorted list, so a new table fails this test until its name is added.
    EXPECT_EQ(userTables(*connection_),
              QStringList({"CATEGORIES", "CUSTOMERS", "INCLUDED", "INCLUDEDPREFIXES", "INGREDIENTS", "KINDS",
                           "ORDERDETAILS", "ORDERS", "PHONES", "REGIONS"}));
}

TEST_F(PosSchema, WhatTheImportsFilterByIsIndexed) {
    const struct {
        const char* table;
        const char* column;
    } cases[] = {
        {"CUSTOMERS", "REGISTERDATE"}, {"CUSTOMERS", "ID"}, {"ORDERS", "ORDERDATE"},     {"ORDERDETAILS", "ORDERID"},
        {"PHONES", "CUSTOMER"},        {"REGIONS", "ID"},   {"INCLUDED", "ORDERDETAIL"}, {"CATEGORIES", "ID"},
    };
    // indexedColumns gives one entry per index with its columns joined by commas, and contains
    // looks for a whole entry. Only an index on exactly this column passes: one on ORDERID and ID
    // would read "ORDERID,ID" and not match "ORDERID".
    for (const auto& c : cases)
        EXPECT_TRUE(indexedColumns(*connection_, QString::fromLatin1(c.table)).contains(QString::fromLatin1(c.column)))
            << c.table << "." << c.column;
}

}  // namespace
}  // namespace velka::test
