// The POS server's clock, read the way that works on Firebird 2.5 to 5, on the engines here:
// the embedded engine and the server on 127.0.0.1 (skipped when no server answers).
#include "pos/pos_reads.h"
#include "sync/sync_state.h"
#include "tests/support/test_database.h"

#include <gtest/gtest.h>

#include <QDateTime>

namespace velka::test {
namespace {

using namespace Qt::Literals::StringLiterals;

void expectTheWallClockNow(Engine engine) {
    const ScratchDatabase database(engine);
    const std::unique_ptr<db::Connection> pos = database.connect();
    const QString version =
        pos->queryValue(u"select rdb$get_context('SYSTEM', 'ENGINE_VERSION') from rdb$database"_s).toString();
    const QDateTime before = QDateTime::currentDateTime().addSecs(-2);
    const QDateTime clock = pos::serverClock(*pos);
    const QDateTime after = QDateTime::currentDateTime().addSecs(2);
    // The server runs on this machine, in its time zone: its wall clock is this one's.
    EXPECT_TRUE(clock >= before && clock <= after)
        << qPrintable(clock.toString(Qt::ISODateWithMs)) << " on Firebird " << qPrintable(version);
    EXPECT_EQ(clock.timeSpec(), Qt::LocalTime);
}

TEST(PosClock, TheEmbeddedEngineGivesItsWallClock) { expectTheWallClockNow(Engine::embedded); }

TEST(PosClock, TheServerGivesItsWallClock) {
    if (!serverAvailable()) GTEST_SKIP() << "no Firebird server on 127.0.0.1";
    expectTheWallClockNow(Engine::server);
}

}  // namespace
}  // namespace velka::test
