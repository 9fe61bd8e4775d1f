// The ERP script: every table the data module opens, with record numbers, generators past
// the reference rows, the indexes the imports search by, the reference rows the imports need
// and the numbering of settings rows.
#include <gtest/gtest.h>

#include "schema/schema.h"
#include "tests/schema/schema_database.h"

namespace velka::test {
namespace {

using namespace Qt::Literals::StringLiterals;

// Creates one ERP database for the whole suite and gives each test its own connection to it. Since
// the tests share the database, a test that inserts rows has to delete them again, or the row
// counts and generator checks of other tests could change with the order they run in.
class ErpSchema : public ::testing::Test {
protected:
    static void SetUpTestSuite() { database_ = new SchemaDatabase(SchemaKind::erp); }
    static void TearDownTestSuite() {
        delete database_;
        database_ = nullptr;
    }
    void SetUp() override { connection_ = database_->connect(); }
    // The connection is closed after each test, so none is still open when TearDownTestSuite
    // deletes the database object.
    void TearDown() override { connection_.reset(); }

    // Runs a query on the connection of the current test. Each question mark in the SQL takes its
    // value from params, in order.
    QVariant value(const QString& sql, const db::Params& params = {}) { return connection_->queryValue(sql, params); }

    // Static because GoogleTest builds a new fixture object for every test, while the database has
    // to outlast them all.
    static SchemaDatabase* database_;
    std::unique_ptr<db::Connection> connection_;
};

SchemaDatabase* ErpSchema::database_ = nullptr;

// Generator, and the table whose rows it numbers.
const std::pair<const char*, const char*> generators[] = {
    {"gen_apouhkh_id", "apouhkh"},
    {"gen_apouhkh_pedia_id", "apouhkh_pedia"},
    {"gen_diakanonismos_id", "diakanonismos"},
    {"gen_dikaivmata_id", "dikaivmata"},
    {"gen_doy_id", "doy"},
    {"gen_eidhpar_id", "eidhpar"},
    {"gen_epaggelmata_id", "epaggelmata"},
    {"gen_fpa_id", "fpa"},
    {"gen_fpam_id", "fpa"},
    {"gen_grammes_id", "grammes"},
    {"gen_kathgories_id", "kathgories"},
    {"gen_monades_id", "monades"},
    {"gen_omades_id", "omades"},
    {"gen_pelates_id", "pelates"},
    {"gen_poleis_id", "poleis"},
    {"gen_pvlhseis_id", "pvlhseis"},
    {"gen_settings_id", "settings"},
    {"gen_skopos_id", "skopos"},
    {"gen_sxeseis_id", "sxeseis"},
    {"gen_tameia_id", "tameia"},
    {"gen_tameiam_id", "tameia"},
    {"gen_tropos_id", "tropos"},
    {"gen_xrhstes_id", "xrhstes"},
};

TEST_F(ErpSchema, HasEveryTableWithAnIntegerRecordNumberAsPrimaryKey) {
    const QStringList tables = userTables(*connection_);
    // The whole list is compared, so a table added to the script must be added here as well, in
    // the sorted place userTables returns it.
    EXPECT_EQ(tables, QStringList({"apouhkh",     "apouhkh_pedia", "diakanonismos", "dikaivmata", "doy",     "eidhpar",
                                   "epaggelmata", "fpa",           "grammes",       "kathgories", "monades", "omades",
                                   "pelates",     "poleis",        "pvlhseis",      "settings",   "skopos",  "sxeseis",
                                   "tameia",      "tropos",        "xrhstes"}));
    for (const QString& table : tables) {
        const std::vector<CatalogColumn> columns = catalogColumns(*connection_, table);
        ASSERT_FALSE(columns.empty()) << table.toStdString();
        const auto recordNumberColumn =
            std::find_if(columns.begin(), columns.end(), [](const auto& c) { return c.name == u"Aa"_s; });
        // ASSERT rather than EXPECT, because the next lines dereference the iterator and must not
        // run when the column was not found.
        ASSERT_NE(recordNumberColumn, columns.end()) << table.toStdString();
        EXPECT_EQ(recordNumberColumn->fieldType, 8) << table.toStdString();
        EXPECT_TRUE(recordNumberColumn->notNull) << table.toStdString();
        // A primary key is stored as a constraint that names an index, and the index's columns are
        // rows of rdb$index_segments. The join therefore counts the key columns called Aa, and 1
        // means the record number belongs to the key. trim() takes off the blanks that pad names
        // in the catalog.
        EXPECT_EQ(value(u"select count(*) from rdb$relation_constraints c "
                        "join rdb$index_segments s on s.rdb$index_name = c.rdb$index_name "
                        "where c.rdb$relation_name = ? and c.rdb$constraint_type = 'PRIMARY KEY' "
                        "and trim(s.rdb$field_name) = 'Aa'"_s,
                        {table})
                      .toInt(),
                  1)
            << table.toStdString();
    }
}

// The table samples the columns rather than listing them all. Names are matched by exact case,
// since the schema uses quoted identifiers: "Fpa" and "fpa" would be two different columns.
TEST_F(ErpSchema, ColumnsHaveTheTypesTheDatasetsExpect) {
    // Type codes: 7 smallint, 8 integer, 12 date, 13 time, 27 double, 35 timestamp, 37 varchar,
    // 261 BLOB (sub-type 1 text).
    const struct {
        const char* table;
        const char* column;
        int fieldType;
        int subTypeOrLength;  // length of texts, sub-type of BLOBs, else 0
        // Of the columns listed here, only settings.pc must refuse null.
        bool notNull;
    } cases[] = {
        {"pelates", "Kvdikos", 37, 1000, false},
        {"pelates", "Eidosp", 7, 0, false},
        {"pelates", "Doy", 8, 0, false},
        {"pelates", "Hmeromhnia", 12, 0, false},
        {"pelates", "foros", 7, 0, false},
        {"pelates", "taxob", 8, 0, false},
        {"pelates", "latitude", 27, 0, false},
        {"pelates", "modified", 35, 0, false},
        {"pelates", "Shmeivseis", 261, 1, false},
        {"pelates", "custom20", 37, 100, false},
        {"pelates", "accountingnumber", 37, 20, false},
        {"doy", "Titlos", 37, 1000, false},
        {"doy", "kvdikos", 8, 0, false},
        {"apouhkh", "Monada", 7, 0, false},
        {"apouhkh", "Omada", 8, 0, false},
        {"apouhkh", "fpaT", 27, 0, false},
        {"apouhkh", "Eggrafh", 12, 0, false},
        {"apouhkh", "order", 8, 0, false},
        {"apouhkh", "custom1", 37, 100, false},
        {"apouhkh_pedia", "indexkey", 7, 0, false},
        {"pvlhseis", "Parastatiko", 8, 0, false},
        {"pvlhseis", "Hmeromhnia", 35, 0, false},
        {"pvlhseis", "Sxetika", 37, 1000, false},
        {"pvlhseis", "synolofpa_", 27, 0, false},
        {"pvlhseis", "Vra", 13, 0, false},
        {"pvlhseis", "deliverday", 12, 0, false},
        {"pvlhseis", "Tropos", 7, 0, false},
        {"pvlhseis", "voucher", 37, 1000, false},
        {"grammes", "Aapar", 8, 0, false},
        {"grammes", "Monada", 8, 0, false},
        {"grammes", "fpa_", 27, 0, false},
        {"grammes", "type", 7, 0, false},
        {"eidhpar", "Parastatiko", 37, 1000, false},
        {"eidhpar", "Paradosh", 7, 0, false},
        {"eidhpar", "Emf_timvn", 8, 0, false},
        {"eidhpar", "customsql", 261, 0, false},
        {"fpa", "Fpa", 27, 0, false},
        {"fpa", "Meivmeno", 8, 0, false},
        {"fpa", "accountingnumberout", 37, 20, false},
        {"monades", "Monades", 37, 1000, false},
        {"monades", "quantity", 27, 0, false},
        {"omades", "Omada", 37, 1000, false},
        {"omades", "color", 8, 0, false},
        {"omades", "per_item", 7, 0, false},
        {"kathgories", "Color", 8, 0, false},
        {"sxeseis", "accountingcode", 7, 0, false},
        {"diakanonismos", "order", 7, 0, false},
        {"tameia", "ekdosh", 7, 0, false},
        {"tropos", "cppass", 37, 1000, false},
        {"xrhstes", "Onoma", 37, 1000, false},
        {"xrhstes", "Dikaivmata", 8, 0, false},
        {"xrhstes", "Pelaths", 8, 0, false},
        {"dikaivmata", "Titlos", 37, 1000, false},
        {"settings", "pc", 37, 1000, true},
        {"settings", "initext", 261, 1, false},
        {"settings", "root", 37, 1000, false},
        {"settings", "key", 37, 1000, false},
        {"settings", "user", 8, 0, false},
    };
    for (const auto& c : cases) {
        const QString where = QString::fromLatin1(c.table) + u'.' + QString::fromLatin1(c.column);
        const std::vector<CatalogColumn> columns = catalogColumns(*connection_, QString::fromLatin1(c.table));
        // The column is looked up by name, so its position in the table does not matter.
        const auto it = std::find_if(columns.begin(), columns.end(),
                                     [&](const auto& col) { return col.name == QString::fromLatin1(c.column); });
        ASSERT_NE(it, columns.end()) << where.toStdString();
        EXPECT_EQ(it->fieldType, c.fieldType) << where.toStdString();
        // For a BLOB the last number is its sub-type, as in pelates.Shmeivseis with 1 for text and
        // eidhpar.customsql with 0. For other types it is compared with the length, which has to
        // come back as 0 for numbers, dates and times.
        EXPECT_EQ(c.fieldType == 261 ? it->subType : it->length, c.subTypeOrLength) << where.toStdString();
        EXPECT_EQ(it->notNull, c.notNull) << where.toStdString();
    }
}

TEST_F(ErpSchema, EveryDatasetHasAGeneratorThatStartsPastItsRows) {
    QStringList expected;
    for (const auto& [generator, table] : generators) expected << QString::fromLatin1(generator);
    // The generators array is kept in sorted order because it is compared as a list with what the
    // catalog helper returns. Two tables, fpa and tameia, have two generators each, so there are
    // more generators than tables.
    EXPECT_EQ(userGenerators(*connection_), expected);
    for (const auto& [generator, table] : generators) {
        // A step of 0 reads the generator without moving it. The quotes are needed because
        // Firebird turns unquoted names into upper case and would not find these lower-case ones.
        const qint64 current = value(u"select gen_id(\"%1\", 0) from rdb$database"_s.arg(generator)).toLongLong();
        // max() over an empty table is null, and coalesce makes it 0, so a generator that was
        // never moved passes for a table without rows.
        const qint64 highest = value(u"select coalesce(max(\"Aa\"), 0) from \"%1\""_s.arg(table)).toLongLong();
        // Equal is enough, because gen_id adds its step before it returns: with a highest row of
        // 40 and a generator at 40, the next row gets 41. A generator below the highest row would
        // sooner or later hand out a number already taken, and the insert would fail on the
        // primary key.
        EXPECT_GE(current, highest) << generator;
    }
    // The new-row hook's statement: each call hands out the next number.
    const QString next = u"select gen_id(\"gen_pelates_id\", 1) as fname from RDB$DATABASE"_s;
    // These two calls move the generator for good, since generators stand outside transactions and
    // are not rolled back. Other tests must not count on a particular next customer number.
    const qint64 first = value(next).toLongLong();
    EXPECT_EQ(value(next).toLongLong(), first + 1);
}

// The check asks only that each column is among the indexed ones, so further indexes do no harm.
// Without its index, a search for one value in that column would have to read the whole table.
TEST_F(ErpSchema, TheImportsSearchByIndexedColumns) {
    const struct {
        const char* table;
        const char* column;
    } cases[] = {
        {"pelates", "Kvdikos"},
        {"apouhkh", "Kvdikos"},
        {"pvlhseis", "Sxetika"},
        {"grammes", "Aapar"},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(indexedColumns(*connection_, QString::fromLatin1(c.table)).contains(QString::fromLatin1(c.column)))
            << c.table << "." << c.column;
}

TEST_F(ErpSchema, HoldsTheReferenceRowsTheImportsNeed) {
    // Document type 40, the default of imported orders: full line values, the document's own
    // customer for the VAT status, numbers from its counter.
    EXPECT_EQ(value(u"select \"Emf_timvn\" from \"eidhpar\" where \"Aa\" = 40"_s).toInt(), 1);
    // toInt() turns a null into 0, so this check and the next accept an unset column as well as a
    // stored 0.
    EXPECT_EQ(value(u"select \"Paradosh\" from \"eidhpar\" where \"Aa\" = 40"_s).toInt(), 0);
    EXPECT_EQ(value(u"select \"Eisagvgh\" from \"eidhpar\" where \"Aa\" = 40"_s).toInt(), 0);
    // The counter has to hold a real number from 1 up. A null would become 0 here and fail.
    EXPECT_GE(value(u"select \"Ariumos\" from \"eidhpar\" where \"Aa\" = 40"_s).toInt(), 1);
    // The text is trimmed first, so a series made of blanks does not pass for a filled one.
    EXPECT_FALSE(value(u"select \"Seira\" from \"eidhpar\" where \"Aa\" = 40"_s).toString().trimmed().isEmpty());
    // VAT rates with their secondary rates, and a zero rate.
    const std::pair<double, double> rates[] = {{24, 17}, {13, 9}, {6, 4}, {0, 0}};
    // Meivmeno holds the record number of another row in the same table, so the table is joined to
    // itself: the row with rate 24 leads to a row whose own rate is 17. The secondary rates 17, 9
    // and 4 must therefore exist as rows too, and the zero rate must point to a row that holds 0.
    // Comparing doubles exactly works because whole numbers this small have an exact binary form.
    for (const auto& [rate, secondary] : rates) {
        EXPECT_EQ(value(u"select m.\"Fpa\" from \"fpa\" f join \"fpa\" m on m.\"Aa\" = f.\"Meivmeno\" "
                        "where f.\"Fpa\" = ?"_s,
                        {rate})
                      .toDouble(),
                  secondary)
            << rate;
    }
    // Both units must be there, since a count of 1 would mean that one of them is missing.
    EXPECT_EQ(value(u"select count(*) from \"monades\" where \"Aa\" in (1, 1000)"_s).toInt(), 2);
    EXPECT_EQ(value(u"select count(*) from \"sxeseis\" where \"Aa\" = 5"_s).toInt(), 1);
    // A category with a null name is not counted either, because comparing null with '' is not
    // true in SQL.
    EXPECT_GE(value(u"select count(*) from \"kathgories\" where trim(\"Kathgoria\") <> ''"_s).toInt(), 1);
    // Any row will do in this table and the next, so the record numbers there can change without
    // breaking the test.
    EXPECT_GE(value(u"select count(*) from \"tameia\""_s).toInt(), 1);
    EXPECT_GE(value(u"select count(*) from \"diakanonismos\""_s).toInt(), 1);
    // The group of included prefixes ("ingredients_subcat" 99) lies under a named category,
    // so the group dataset loads it.
    EXPECT_EQ(value(u"select count(*) from \"omades\" o join \"kathgories\" k on k.\"Aa\" = o.\"Kathgoria\" "
                    "where o.\"Aa\" = 99 and trim(k.\"Kathgoria\") <> ''"_s)
                  .toInt(),
              1);
    // No ERP users: the start-up signs nobody in and runs no sign-in check.
    EXPECT_EQ(value(u"select count(*) from \"xrhstes\""_s).toInt(), 0);
}

TEST_F(ErpSchema, GreekTextOfTheReferenceRowsAndOfNewRowsRoundTrips) {
    EXPECT_EQ(value(u"select \"Monades\" from \"monades\" where \"Aa\" = 1"_s).toString(), u"ΤΕΜΑΧΙΟ"_s);
    // The text is 1000 characters long but 2000 bytes in UTF-8, so a limit counted in bytes would
    // reject or shorten it. The different last letter makes even a cut of one character visible.
    const QString longName = QString(999, QChar(u'ς')) + u'Ά';
    // Record number -1 is given by hand and lies outside the range the generators count through,
    // so it cannot collide with a numbered row. The apostrophe in RC'1 would end an SQL string
    // early if the value were pasted into the statement; as a parameter it needs no escaping, here
    // or in the search below.
    connection_->execute(u"insert into \"pelates\" (\"Aa\", \"Kvdikos\", \"Epiueto\") values (?, ?, ?)"_s,
                         {-1, u"RC'1"_s, longName});
    EXPECT_EQ(value(u"select \"Epiueto\" from \"pelates\" where \"Kvdikos\" = ?"_s, {u"RC'1"_s}).toString(), longName);
    // The check above is an EXPECT, so a mismatch does not end the test and the row is still
    // removed from the shared database.
    connection_->execute(u"delete from \"pelates\" where \"Aa\" = -1"_s);
}

TEST_F(ErpSchema, SettingsRowsInsertedWithoutRecordNumberAreNumbered) {
    // The form of the settings clean-up: no "Aa", the user as a bare null.
    const QString insert =
        u"insert into \"settings\" (\"pc\", \"root\", \"key\", \"initext\", \"user\")values "
        "(?, ?, ?, ?, null)"_s;
    connection_->execute(insert, {u"settings.ini"_s, u"general"_s, u"language"_s, u"el"_s});
    // The same values go in twice on purpose: the rows then differ in nothing but the record
    // number the database assigns.
    connection_->execute(insert, {u"settings.ini"_s, u"general"_s, u"language"_s, u"el"_s});
    // Two rows left without a number would give 0 here. The exact 2 also relies on the settings
    // table being empty when the test starts.
    EXPECT_EQ(value(u"select count(distinct \"Aa\") from \"settings\" where \"Aa\" is not null"_s).toInt(), 2);
    // Clears the whole table, which is right only because the schema puts no settings rows of its
    // own in it.
    connection_->execute(u"delete from \"settings\""_s);
}

TEST_F(ErpSchema, WritesAsynchronouslyWhenAskedTo) {
    // Firebird reports 0 here when pages may stay in the operating system's cache for a while, and
    // 1 when each is written through. The first is quicker but can lose data if the machine goes
    // down, which does not matter for a test database.
    EXPECT_EQ(value(u"select mon$forced_writes from mon$database"_s).toInt(), 0);
}

TEST_F(ErpSchema, CreatingOverAnExistingDatabaseFails) {
    // The parameters are those of the database the suite is using, so this attempt meets an
    // existing one and has to throw instead of replacing it.
    EXPECT_THROW(schema::createErpDatabase(database_->params()), db::DatabaseError);
    // Reads a reference row over the connection opened before the attempt, to show that the
    // refused creation left the data in place for the tests that follow.
    EXPECT_EQ(value(u"select count(*) from \"eidhpar\" where \"Aa\" = 40"_s).toInt(), 1);
}

}  // namespace
}  // namespace velka::test
