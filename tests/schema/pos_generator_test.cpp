// The POS sample-data generator: the same seed gives the same rows, rows refer to rows that
// exist, and the data has what real POS data throws at the imports.
#include "tools/pos_generator.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>

#include "pos/order_rows.h"
#include "pos/pos_queries.h"
#include "pos/pos_statements.h"
#include "tests/schema/schema_database.h"
#include "util/errors.h"

namespace velka::test {
namespace {

using namespace Qt::Literals::StringLiterals;
using tools::PosDataOptions;

// dump and the NULL check both loop over this list, so a table missing from it is neither compared
// between seeds nor checked for NULLs. dump sorts by ID, so each table named here needs an ID
// column.
const QStringList posTables = {u"CATEGORIES"_s,  u"CUSTOMERS"_s, u"INCLUDED"_s,     u"INCLUDEDPREFIXES"_s,
                               u"INGREDIENTS"_s, u"KINDS"_s,     u"ORDERDETAILS"_s, u"ORDERS"_s,
                               u"PHONES"_s,      u"REGIONS"_s};

// Enough rows that every column allowing NULL gets one.
PosDataOptions sampleOptions() {
    PosDataOptions o;
    o.customers = 60;
    o.orders = 120;
    o.detailsPerOrder = 3;
    o.products = 40;
    o.ingredients = 25;
    o.includedPrefixes = 10;
    o.categories = 17;
    o.regions = 15;
    o.includedPercent = 50;
    o.nullPercent = 5;
    // The seed is fixed so that a failing test fails the same way on the next run. The comparison
    // with another seed changes this value alone, to 8.
    o.seed = 7;
    o.firstOrderDate = QDate(2025, 3, 1);
    // With the first date above this spans 2025-03-01 to 2025-03-20, and the dates test rejects an
    // order on March 21 or later.
    o.orderDays = 20;
    return o;
}

// Every row of every POS table as text, in ID order.
QStringList dump(db::Connection& connection) {
    QStringList rows;
    for (const QString& table : posTables) {
        // Without the sort the server may return rows in any order, and two equal databases could
        // give different lists.
        auto cursor = connection.openCursor(u"select * from %1 order by ID"_s.arg(table));
        while (cursor->fetch()) {
            QStringList values;
            for (int i = 0; i < static_cast<int>(cursor->columns().size()); ++i) {
                const QVariant v = cursor->value(i);
                // SQL NULL arrives as an invalid QVariant. Writing it as a marker keeps NULL and
                // the empty string apart, since toString would turn both into empty text.
                values << (v.isValid() ? v.toString() : u"<null>"_s);
            }
            // The table name goes in front so that a row which moved to another table still shows
            // up as a difference.
            rows << table + u": "_s + values.join(u'|');
        }
    }
    return rows;
}

// Reads only the first column of the result and drops NULLs, so the checks that search these lists
// see real texts only.
QStringList texts(db::Connection& connection, const QString& sql) {
    QStringList list;
    auto cursor = connection.openCursor(sql);
    while (cursor->fetch())
        if (cursor->value(0).isValid()) list << cursor->value(0).toString();
    return list;
}

// Accent-free capitals without surrounding blanks: spellings of one name end up equal.
QString folded(const QString& text) {
    // Form D splits an accented letter into its base letter and a combining mark, and the loop
    // drops the mark: ά becomes α.
    QString result;
    for (const QChar c : text.normalized(QString::NormalizationForm_D))
        if (c.category() != QChar::Mark_NonSpacing) result += c;
    // Upper case also merges the two small sigmas, since σ and ς both become Σ. Blanks inside the
    // name stay, only those at the ends go.
    return result.toUpper().trimmed();
}

// True when some name comes in two spellings that differ only by accents, case or blanks.
bool hasVariantSpellings(const QStringList& names) {
    // Maps each folded name to the set of its raw spellings. Being a set, it holds an exact repeat
    // once, so the same name on many rows does not count as a variant. Names that fold to nothing
    // are skipped, otherwise an empty text and a single blank would pass as two spellings.
    QHash<QString, QSet<QString>> spellings;
    for (const QString& name : names)
        if (!folded(name).isEmpty()) spellings[folded(name)].insert(name);
    for (const auto& set : spellings)
        if (set.size() > 1) return true;
    return false;
}

// Generating the sample is done once for the whole suite, and the tests share the resulting
// database and summary. They must therefore only read: a test that changed rows would upset the
// counts the others compare. A test that needs different options makes its own SchemaDatabase.
class PosGenerator : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        database_ = new SchemaDatabase(SchemaKind::pos);
        // This connection is local and closes when the function returns. The tests read through
        // connections of their own, so they see only what the generator committed.
        auto connection = database_->connect();
        summary_ = tools::generatePosData(*connection, sampleOptions());
    }
    static void TearDownTestSuite() {
        // Deleting the object drops the database, which needs every connection to it closed. The
        // last test has already run TearDown by then.
        delete database_;
        database_ = nullptr;
    }
    void SetUp() override { connection_ = database_->connect(); }
    // Releases the connection after each test, so that none is left open when the suite drops the
    // database.
    void TearDown() override { connection_.reset(); }

    // For queries that give a single number. A result that is not a number converts to 0, which
    // matters where a test expects 0.
    int count(const QString& sql) { return connection_->queryValue(sql).toInt(); }

    static SchemaDatabase* database_;
    static tools::PosDataSummary summary_;
    std::unique_ptr<db::Connection> connection_;
};

SchemaDatabase* PosGenerator::database_ = nullptr;
tools::PosDataSummary PosGenerator::summary_;

TEST_F(PosGenerator, TheSameSeedGivesTheSameRowsAndAnotherSeedOthers) {
    SchemaDatabase again(SchemaKind::pos);
    SchemaDatabase other(SchemaKind::pos);
    PosDataOptions otherSeed = sampleOptions();
    otherSeed.seed = 8;
    {
        // Both connections live only in this block, so generating is finished and closed before
        // the dumps open new ones.
        auto c = again.connect();
        tools::generatePosData(*c, sampleOptions());
        auto d = other.connect();
        tools::generatePosData(*d, otherSeed);
    }
    const QStringList first = dump(*connection_);
    // The temporary connection lasts until the end of the full expression, so it is open while
    // dump reads and closed well before the database object is destroyed.
    EXPECT_EQ(dump(*again.connect()), first);
    EXPECT_NE(dump(*other.connect()), first);
}

TEST_F(PosGenerator, SummaryCountsTheRowsOfEachTable) {
    const std::pair<QString, int> cases[] = {
        {u"CUSTOMERS"_s, summary_.customers},
        {u"PHONES"_s, summary_.phones},
        {u"REGIONS"_s, summary_.regions},
        {u"ORDERS"_s, summary_.orders},
        {u"ORDERDETAILS"_s, summary_.orderDetails},
        {u"INCLUDED"_s, summary_.included},
        {u"KINDS"_s, summary_.products},
        {u"INGREDIENTS"_s, summary_.ingredients},
        {u"INCLUDEDPREFIXES"_s, summary_.includedPrefixes},
        {u"CATEGORIES"_s, summary_.categories},
    };
    // Compares the generator's own report with what the tables really hold, whatever the options
    // asked for.
    for (const auto& [table, rows] : cases)
        EXPECT_EQ(count(u"select count(*) from "_s + table), rows) << table.toStdString();
    const PosDataOptions o = sampleOptions();
    EXPECT_EQ(summary_.customers, o.customers);
    EXPECT_EQ(summary_.orders, o.orders);
    EXPECT_EQ(summary_.products, o.products);
    // Only customers, orders and products are held to the exact number requested. The number of
    // details per order may vary, so the test asks just for more than one per order on average,
    // that is over 120 rows for 120 orders.
    EXPECT_GT(summary_.orderDetails, o.orders);
    EXPECT_GT(summary_.included, 0);
}

TEST_F(PosGenerator, RowsReferToRowsThatExist) {
    // Each query counts rows whose parent is missing. A NULL reference counts as well, because a
    // comparison with NULL is never true and the inner select finds nothing. A detail must match
    // its product on both KIND and CATEGORY, so a copy of the category that disagrees with the
    // product is an orphan too.
    const QString orphans[] = {
        u"select count(*) from ORDERS o where not exists (select 1 from CUSTOMERS c where c.ID = o.CUSTOMER)"_s,
        u"select count(*) from ORDERDETAILS d where not exists (select 1 from ORDERS o where o.ID = d.ORDERID)"_s,
        u"select count(*) from ORDERDETAILS d where not exists "
        "(select 1 from KINDS k where k.ID = d.KIND and k.CATEGORY = d.CATEGORY)"_s,
        u"select count(*) from INCLUDED i where not exists (select 1 from ORDERDETAILS d where d.ID = i.ORDERDETAIL)"_s,
        u"select count(*) from INCLUDED i where not exists (select 1 from INGREDIENTS g where g.ID = i.INGREDIENT)"_s,
        u"select count(*) from KINDS k where not exists (select 1 from CATEGORIES c where c.ID = k.CATEGORY)"_s,
        u"select count(*) from PHONES p where not exists (select 1 from CUSTOMERS c where c.ID = p.CUSTOMER)"_s,
    };
    for (const QString& sql : orphans) EXPECT_EQ(count(sql), 0) << sql.toStdString();
    // Some customers name a region that does not exist, some orders have no details.
    EXPECT_GT(
        count(u"select count(*) from CUSTOMERS c where not exists (select 1 from REGIONS r where r.ID = c.REGION)"_s),
        0);
    EXPECT_GT(
        count(
            u"select count(*) from ORDERS o where not exists (select 1 from ORDERDETAILS d where d.ORDERID = o.ID)"_s),
        0);
}

TEST_F(PosGenerator, DatesSpreadOverTheRequestedDays) {
    const PosDataOptions o = sampleOptions();
    const QDateTime first = connection_->queryValue(u"select min(ORDERDATE) from ORDERS"_s).toDateTime();
    const QDateTime last = connection_->queryValue(u"select max(ORDERDATE) from ORDERS"_s).toDateTime();
    EXPECT_GE(first.date(), o.firstOrderDate);
    // The range is half open: the start date plus 20 days is March 21, and the last order must
    // fall before it. min and max skip NULL dates.
    EXPECT_LT(last.date(), o.firstOrderDate.addDays(o.orderDays));
    // Asks for at least 10 different days out of 20, so rows bunched on a few dates fail while
    // chance may still leave some days empty. The cast removes the time of day, which would
    // otherwise make nearly each order distinct.
    EXPECT_GE(count(u"select count(distinct cast(ORDERDATE as date)) from ORDERS"_s), o.orderDays / 2);
    EXPECT_GE(count(u"select count(distinct REGISTERDATE) from CUSTOMERS"_s), o.orderDays / 2);
}

TEST_F(PosGenerator, NamesAreGreekWithAccentsFinalSigmaAndSeveralFirstNames) {
    const QStringList names = texts(*connection_, u"select NAME from CUSTOMERS"_s);
    // The class lists composed letters, so it finds an accent stored as one character with its
    // letter and not one stored as a separate mark.
    const QRegularExpression accented(u"[άέήίόύώΆΈΉΊΌΎΏΐΰϊϋ]"_s);
    EXPECT_TRUE(std::any_of(names.begin(), names.end(), [&](const QString& n) { return n.contains(accented); }));
    // Final sigma belongs at the end of a word, so it is looked for before a blank or at the end
    // of the name.
    EXPECT_TRUE(std::any_of(names.begin(), names.end(),
                            [](const QString& n) { return n.contains(u"ς "_s) || n.endsWith(u'ς'); }));
    // Three or more parts mean a surname with several first names. The next check wants the
    // opposite as well, a name of one word.
    EXPECT_TRUE(std::any_of(names.begin(), names.end(), [](const QString& n) { return n.split(u' ').size() >= 3; }));
    EXPECT_TRUE(std::any_of(names.begin(), names.end(), [](const QString& n) { return !n.contains(u' '); }));
}

TEST_F(PosGenerator, PhonesAreFixedAndMobile) {
    const QStringList phones = texts(*connection_, u"select PHONE from PHONES"_s);
    // Greek fixed numbers begin with 2 and mobile numbers with 69.
    EXPECT_TRUE(std::any_of(phones.begin(), phones.end(), [](const QString& p) { return p.startsWith(u'2'); }));
    EXPECT_TRUE(std::any_of(phones.begin(), phones.end(), [](const QString& p) { return p.startsWith(u"69"_s); }));
    EXPECT_GT(
        count(u"select count(*) from CUSTOMERS c where not exists (select 1 from PHONES p where p.CUSTOMER = c.ID)"_s),
        0);
}

TEST_F(PosGenerator, TaxOfficesAndCategoriesComeInSeveralSpellings) {
    EXPECT_TRUE(hasVariantSpellings(texts(*connection_, u"select DOY from CUSTOMERS"_s)));
    EXPECT_TRUE(hasVariantSpellings(texts(*connection_, u"select NAME from CATEGORIES"_s)));
}

TEST_F(PosGenerator, TextsCarryApostrophes) {
    // An apostrophe ends an SQL string unless it is doubled, so each of these columns must hold at
    // least one text that contains it.
    const QString sources[] = {u"select BELL from CUSTOMERS"_s, u"select COMMENTS from ORDERS"_s,
                               u"select NAME from KINDS"_s, u"select DOY from CUSTOMERS"_s};
    for (const QString& sql : sources) {
        const QStringList list = texts(*connection_, sql);
        EXPECT_TRUE(std::any_of(list.begin(), list.end(), [](const QString& t) { return t.contains(u'\''); }))
            << sql.toStdString();
    }
}

TEST_F(PosGenerator, EveryColumnThatAllowsNullHoldsANullSomewhere) {
    for (const QString& table : posTables) {
        // Nullability comes from the catalogue and not from a list, so a nullable column added to
        // the schema is checked here without a change to the test. If none of its rows is NULL,
        // the test fails and names the column.
        for (const CatalogColumn& column : catalogColumns(*connection_, table)) {
            if (column.notNull) continue;
            EXPECT_GT(count(u"select count(*) from %1 where \"%2\" is null"_s.arg(table, column.name)), 0)
                << table.toStdString() << "." << column.name.toStdString();
        }
    }
}

TEST_F(PosGenerator, ThePosQueriesReadTheGeneratedData) {
    pos::PosQueries q(*connection_);
    // Customers with a registration date and orders with an order date are the ones the imports see.
    q.customers.execute(pos::statements::customersSince, {u"1/1/2013"_s});
    // A NULL date never satisfies a comparison, so the expected number leaves out the rows without
    // one.
    EXPECT_EQ(q.customers.recordCount(), count(u"select count(*) from CUSTOMERS where REGISTERDATE is not null"_s));
    q.orders.execute(pos::statements::ordersSince, {u"1/1/201"_s});
    EXPECT_EQ(q.orders.recordCount(), count(u"select count(*) from ORDERS where ORDERDATE is not null"_s));
    // The rows are not examined; the statement just has to run against the schema without raising.
    q.orderslines.execute(pos::statements::detailsWithIncludedOfOrder, {1});
    q.products.execute(pos::statements::allKinds);
    EXPECT_EQ(q.products.recordCount(), summary_.products);
    q.categoryproducts.execute(pos::statements::categoryById, {1});
    EXPECT_FALSE(q.categoryproducts.eof());
    q.addons.execute(pos::statements::allIngredients);
    EXPECT_EQ(q.addons.recordCount(), summary_.ingredients);
    q.addons2.execute(pos::statements::allIncludedPrefixes);
    EXPECT_EQ(q.addons2.recordCount(), summary_.includedPrefixes);
}

// The import reads the details of many orders in one statement: each order gets exactly the
// rows, in the order, that a read of that order alone gives.
TEST_F(PosGenerator, DetailsOfManyOrdersReadTogetherAreThoseOfEachOrderReadAlone) {
    pos::PosQueries q(*connection_);
    const auto text = [](const pos::OrderDetailLines& lines) {
        QStringList rows;
        for (const pos::OrderDetailLine& l : lines)
            rows << QStringList{l.id.asString(),
                                l.kind.asString(),
                                l.quantity.asString(),
                                l.price.asString(),
                                l.vat.asString(),
                                l.includedId.asString(),
                                l.includedIngredient.asString(),
                                l.includedDetails.asString(),
                                l.includedQuantity.asString(),
                                l.includedPrice.asString()}
                        .join(u'|');
        return rows.join(u'\n');
    };
    std::vector<QVariant> ids;
    // Ids 1 to kOrdersPerDetailsRead - 1 and the missing one below add up to exactly
    // kOrdersPerDetailsRead, a full batch.
    for (int id = 1; id <= pos::kOrdersPerDetailsRead - 1; ++id) ids.push_back(id);
    ids.push_back(999999);  // no such order
    const QHash<QString, pos::OrderDetailLines> together = pos::readOrderDetails(q.orderslines, ids);
    int withIncluded = 0;
    // Results are keyed by the id as text. An order without details has no entry, and value() then
    // gives an empty list on both sides, so such orders compare equal.
    for (const QVariant& id : ids) {
        const QHash<QString, pos::OrderDetailLines> alone = pos::readOrderDetails(q.orderslines, {id});
        EXPECT_EQ(text(together.value(id.toString())), text(alone.value(id.toString()))) << id.toInt();
        for (const pos::OrderDetailLine& line : alone.value(id.toString())) withIncluded += !line.includedId.isNull();
    }
    // Guards the comparison above: without included rows the included fields would be compared
    // only while NULL.
    EXPECT_GT(withIncluded, 0) << "the sample has included rows";
    EXPECT_FALSE(together.contains(u"999999"_s));
    // Orders without details must not appear as empty entries. The bound 50 has to agree with the
    // ids built above, so a change to kOrdersPerDetailsRead means changing this query too.
    EXPECT_EQ(together.size(), count(u"select count(distinct ORDERID) from ORDERDETAILS where ORDERID < 50"_s));
}

TEST(PosGeneratorOptions, WithoutNullsNoColumnIsNull) {
    SchemaDatabase database(SchemaKind::pos);
    auto connection = database.connect();
    PosDataOptions o = sampleOptions();
    o.customers = 20;
    o.orders = 30;
    o.nullPercent = 0;
    tools::generatePosData(*connection, o);
    for (const QString& table : {u"CUSTOMERS"_s, u"ORDERS"_s, u"ORDERDETAILS"_s, u"KINDS"_s}) {
        QStringList conditions;
        // Joined with "or", the conditions make one query per table that counts a row as soon as
        // any of its columns is NULL.
        for (const CatalogColumn& column : catalogColumns(*connection, table))
            conditions << u"\"%1\" is null"_s.arg(column.name);
        EXPECT_EQ(connection->queryValue(u"select count(*) from %1 where %2"_s.arg(table, conditions.join(u" or "_s)))
                      .toInt(),
                  0)
            << table.toStdString();
    }
}

TEST(PosGeneratorOptions, ImpossibleOptionsRaiseAndWriteNothing) {
    SchemaDatabase database(SchemaKind::pos);
    auto connection = database.connect();
    const struct {
        const char* name;
        // Captureless lambdas convert to this plain function pointer. Each case starts from fresh
        // sample options and spoils one value, so a throw can be traced to that value.
        void (*change)(PosDataOptions&);
    } cases[] = {
        {"orders without customers", [](PosDataOptions& o) { o.customers = 0; }},
        {"details without products", [](PosDataOptions& o) { o.products = 0; }},
        {"products without categories", [](PosDataOptions& o) { o.categories = 0; }},
        {"a negative count", [](PosDataOptions& o) { o.ingredients = -1; }},
        {"a percentage above 100", [](PosDataOptions& o) { o.nullPercent = 101; }},
    };
    for (const auto& c : cases) {
        PosDataOptions o = sampleOptions();
        c.change(o);
        EXPECT_THROW(tools::generatePosData(*connection, o), Error) << c.name;
    }
    // All the cases ran on this one connection, so an empty table and no open transaction show
    // that none of the failed calls left something behind.
    EXPECT_EQ(connection->queryValue(u"select count(*) from CUSTOMERS"_s).toInt(), 0);
    EXPECT_FALSE(connection->inTransaction());
}

}  // namespace
}  // namespace velka::test
