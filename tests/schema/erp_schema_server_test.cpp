// The ERP database created through the Firebird server on 127.0.0.1, as an ERP installation
// keeps it.
#include <gtest/gtest.h>

#include "tests/schema/schema_database.h"

namespace velka::test {
namespace {

using namespace Qt::Literals::StringLiterals;

TEST(ErpSchemaOnServer, CreatesTheWholeDatabaseThroughTheServer) {
    if (!serverAvailable()) GTEST_SKIP() << "no Firebird server on 127.0.0.1:3050";
    SchemaDatabase database(SchemaKind::erp, Engine::server);
    auto connection = database.connect();
    EXPECT_EQ(userTables(*connection).size(), 21);
    EXPECT_EQ(userGenerators(*connection).size(), 23);
    EXPECT_EQ(connection->queryValue(u"select \"Parastatiko\" from \"eidhpar\" where \"Aa\" = 40"_s).toString(),
              u"ΑΠΟΔΕΙΞΗ ΛΙΑΝΙΚΗΣ ΠΩΛΗΣΗΣ"_s);
    // The default write mode: every page written through before the engine goes on.
    EXPECT_EQ(connection->queryValue(u"select mon$forced_writes from mon$database"_s).toInt(), 1);
    EXPECT_GT(connection->queryValue(u"select gen_id(\"gen_pelates_id\", 1) from rdb$database"_s).toInt(), 0);
}

}  // namespace
}  // namespace velka::test
