// Connections on the embedded engine (and failures that need no server).
#include "tests/db/connection_cases.h"

#include "tests/support/scratch_dir.h"

namespace velka::db::conntest {
namespace {

INSTANTIATE_TEST_SUITE_P(Embedded, ConnectionTest, ::testing::Values(Engine::embedded), engineName);

// A row changes just what its failure needs. The first one leaves the parameters alone, so those
// handed in must already name a database file that does not exist.
INSTANTIATE_TEST_SUITE_P(Embedded, OpenFailureTest,
                         ::testing::Values(OpenFailure{"MissingDatabaseFile", false,
                                                       [](ConnectionParams&, const QString&) {},
                                                       "error while trying to open file"},
                                           OpenFailure{"ClientLibraryIsNotALibrary", false,
                                                       [](ConnectionParams& p, const QString& folder) {
                                                           p.clientLibrary = folder + QStringLiteral("fbclient.txt");
                                                           // The file exists but holds plain text, so this
                                                           // fails when it is loaded, unlike the row with
                                                           // none.so, where there is nothing to load.
                                                           test::writeFileBytes(p.clientLibrary, "not a library");
                                                       },
                                                       "fbclient.txt"},
                                           OpenFailure{"ClientLibraryIsAnotherLibrary", false,
                                                       [](ConnectionParams& p, const QString&) {
                                                           // A bare name is left to the system's library
                                                           // search. The library loads, so the failure has to
                                                           // come from the later check that it offers the
                                                           // Firebird client functions.
                                                           p.clientLibrary = QStringLiteral("libm.so.6");
                                                       },
                                                       "libm.so.6\" is not a firebird client library"},
                                           OpenFailure{"ClientLibraryMissing", false,
                                                       [](ConnectionParams& p, const QString& folder) {
                                                           p.clientLibrary = folder + QStringLiteral("none.so");
                                                       },
                                                       "none.so"},
                                           OpenFailure{"ServerDown", false,
                                                       [](ConnectionParams& p, const QString&) {
                                                           // Naming a server sends the attempt over the network
                                                           // instead of to the embedded engine, hence a network
                                                           // error rather than a file error.
                                                           p.server = QStringLiteral("127.0.0.1");
                                                           p.port = 3;  // nothing listens there
                                                       },
                                                       "unable to complete network request"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CreateDatabaseTest, AnExistingDatabaseIsNotOverwritten) {
    ScratchDatabase database;
    EXPECT_THROW(Connection::createDatabase(database.params()), DatabaseError);
    // The refusal alone would not show that the file survived, so the database is opened and
    // queried afterwards.
    auto connection = database.connect();
    // The system table rdb$database has a single row, and its name column is padded with blanks,
    // so trim is needed for an exact comparison.
    EXPECT_EQ(connection->queryValue(QStringLiteral("select trim(rdb$character_set_name) from rdb$database")),
              QVariant(QStringLiteral("UTF8")));
}

}  // namespace
}  // namespace velka::db::conntest
