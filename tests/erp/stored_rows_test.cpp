// The stored rows as the imports find and read them back: customers and items by code, documents
// one by one and many together.
#include "erp/erp_reads.h"
#include "tests/erp/erp_datasets_fixture.h"

namespace velka::test {
namespace {

class StoredRows : public ErpDatasetsTest {};

// Documents read together hold what they hold read one by one, across the reads' boundary of
// 50, with lines that outlived their header and a record that names nothing.
TEST_F(StoredRows, ReadTogetherTheyHoldWhatEachHoldsReadAlone) {
    sql(R"(insert into "pelates" ("Aa", "Kvdikos") values (7, 'RC7'))");
    std::vector<qint64> records;
    for (int document = 1; document <= 53; ++document) {
        sql(R"(insert into "pvlhseis" ("Aa", "Parastatiko", "Kvdikospelath", "Sxolio", "synolo_")
               values (?, 40, 7, ?, ?))",
            {document, QStringLiteral("σχόλιο %1").arg(document), document + 0.5});
        for (int line = document % 3; line > 0; --line)
            sql(R"(insert into "grammes" ("Aa", "Aapar", "PerigrafhEidoys", "Posothta", "order")
                   values (?, ?, 'γραμμή', ?, ?))",
                {document * 10 + line, document, line * 10, line * 10});
        records.push_back(document);
    }
    sql(R"(insert into "grammes" ("Aa", "Aapar", "Posothta") values (9001, 900, 1))");  // its header is gone
    records.push_back(900);
    records.push_back(901);  // nothing at all

    erp::ErpReads reads(erp.erpDatabase);
    const erp::ErpReads::StoredDocuments together = reads.storedDocuments(records);
    EXPECT_EQ(together.headers.size(), 53);
    for (const qint64 record : records) {
        const std::optional<erp::StoredDocument> alone = reads.storedDocument(record);
        ASSERT_EQ(together.headers.contains(record), alone.has_value()) << record;
        std::vector<erp::StoredLine> lines = together.lines.value(record);
        if (alone) {
            const erp::StoredDocument& header = together.headers.value(record);
            EXPECT_EQ(header.customerCode, alone->customerCode) << record;
            EXPECT_EQ(header.comment, alone->comment) << record;
            EXPECT_EQ(header.total, alone->total) << record;
            ASSERT_EQ(lines.size(), alone->lines.size()) << record;
            for (std::size_t k = 0; k < lines.size(); ++k) {
                EXPECT_EQ(lines[k].quantity, alone->lines[k].quantity) << record;
                EXPECT_EQ(lines[k].description, alone->lines[k].description) << record;
            }
        }
    }
    EXPECT_EQ(together.lines.value(900).size(), 1u);
    EXPECT_FALSE(together.lines.contains(901));
}

// A customer's code that names nothing costs one statement, which also gives the record number
// the new customer takes; a code that names a row reads it and takes no number, and the next miss
// drops it.
TEST_F(StoredRows, ACustomerNewToTheErpCostsOneStatementWithItsRecordNumber) {
    sql(R"(insert into "pelates" ("Aa", "Kvdikos", "Epvnymia") values (7, 'RC7', 'ΤΑΒΕΡΝΑ'))");
    sql(R"(set generator "gen_pelates_id" to 20)");
    erp.pelates.open();
    erp::ErpTable customers = erp.customers();
    CountingMonitor monitor;
    erp.erpDatabase.setMonitor(&monitor);
    EXPECT_FALSE(erp.findByCodeOrNumberNew(customers, QStringLiteral("RC8")));
    EXPECT_EQ(monitor.statements.size(), 1);
    customers.beginNew();
    EXPECT_EQ(customers.value(QStringLiteral("Aa")).toInt(), 21) << "the number the statement took";
    customers.cancel();
    EXPECT_EQ(monitor.statements.size(), 1);
    EXPECT_TRUE(erp.findByCodeOrNumberNew(customers, QStringLiteral("RC7")));
    EXPECT_EQ(customers.text(QStringLiteral("Epvnymia")), QStringLiteral("ΤΑΒΕΡΝΑ"));
    EXPECT_FALSE(erp.findByCodeOrNumberNew(customers, QStringLiteral("RC9")));
    erp.erpDatabase.setMonitor(nullptr);
    EXPECT_EQ(erp.pelates.recordCount(), 0);
    customers.beginNew();
    EXPECT_EQ(customers.value(QStringLiteral("Aa")).toInt(), 22) << "the customer found took no number";
    customers.cancel();
}

}  // namespace
}  // namespace velka::test
