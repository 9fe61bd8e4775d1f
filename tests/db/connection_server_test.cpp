// Connections through the Firebird server on 127.0.0.1; every test skips when no server answers.
#include "tests/db/connection_cases.h"

#include "tests/support/scratch_dir.h"

namespace velka::db::conntest {
namespace {

// The engine becomes the suffix of the test names through engineName, so a case started here ends
// in /server.
INSTANTIATE_TEST_SUITE_P(Server, ConnectionTest, ::testing::Values(Engine::server), engineName);

INSTANTIATE_TEST_SUITE_P(Server, OpenFailureTest,
                         ::testing::Values(OpenFailure{"WrongPassword", true,
                                                       [](ConnectionParams& p, const QString& folder) {
                                                           // Replaces the whole parameter set, so the wrong
                                                           // password has to be written after this assignment;
                                                           // the other way round it would be overwritten.
                                                           p = test::serverParams(folder + QStringLiteral("any.fdb"));
                                                           p.password = QStringLiteral("wrong-password");
                                                       },
                                                       "your user name and password are not defined"},
                                           OpenFailure{"MissingDatabaseOnServer", true,
                                                       [](ConnectionParams& p, const QString& folder) {
                                                           // The password from serverParams stays as it is
                                                           // here, so the attempt gets past the login and the
                                                           // expected message is about the file, which this
                                                           // step does not create.
                                                           p = test::serverParams(folder +
                                                                                  QStringLiteral("missing.fdb"));
                                                       },
                                                       "error while trying to open file"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velka::db::conntest
