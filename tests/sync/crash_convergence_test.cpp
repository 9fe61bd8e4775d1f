// Both syncs killed with SIGKILL at seeded moments spread over their runs, on the embedded
// engine: at every kill the ERP holds no half-written document or item, and the next run
// brings it to what one clean run gives. VELKA_CRASH_TRIALS sets the number of kills per sync.
#include "tests/support/test_database.h"
#include "tests/sync/connector_process.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QThread>
#include <random>

namespace velka::test {
namespace {

using namespace Qt::Literals::StringLiterals;

// Rows of `part` missing from `whole` or found there fewer times; empty when `part` fits in it.
QStringList notIn(const QStringList& part, const QStringList& whole) {
    QStringList missing, left = whole;
    for (const QString& row : part)
        if (!left.removeOne(row)) missing << row;
    return missing;
}

int trials() {
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("VELKA_CRASH_TRIALS", &ok);
    return ok && n > 0 ? n : 4;
}

class CrashConvergenceTest : public ::testing::Test {
protected:
    // Starts `command` on `home`, kills it after `delayMs` (unless it ended before).
    static void killAfter(const ConnectorHome& home, const QString& command, int delayMs) {
        auto process = home.start(command);
        if (!process->waitForFinished(delayMs)) {
            process->kill();  // SIGKILL
            process->waitForFinished();
        }
    }

    ScratchDir dir;
    db::ConnectionParams pos = embeddedParams(dir.file(u"pos.fdb"_s));
};

TEST_F(CrashConvergenceTest, KilledSyncsLeaveNoHalfRowsAndTheNextRunConverges) {
    makePosDatabase(pos, 150, 11);

    const db::ConnectionParams cleanErp = embeddedParams(dir.file(u"clean.fdb"_s));
    makeErpDatabase(cleanErp);
    ErpContents clean;
    qint64 productsMs = 0, docsMs = 0;
    {
        ConnectorHome home(cleanErp, pos);
        QElapsedTimer timer;
        timer.start();
        ASSERT_EQ(home.run(u"sync-products"_s), 0) << home.log().toStdString();
        productsMs = timer.restart();
        ASSERT_EQ(home.run(u"sync-docs"_s), 0) << home.log().toStdString();
        docsMs = timer.elapsed();
        db::Connection erp(cleanErp);
        erp.open();
        clean = readErpContents(erp);
    }
    ASSERT_GT(clean.documents.size(), 100u);

    std::mt19937 random(20261213);
    const int n = trials();
    for (int trial = 0; trial < n; ++trial) {
        SCOPED_TRACE(trial);
        // Kill moments spread evenly over the runs, each placed at random within its slice.
        auto moment = [&](qint64 runMs) {
            std::uniform_int_distribution<qint64> within(0, runMs / n);
            return int(runMs * trial / n + within(random));
        };
        const db::ConnectionParams erpParams = embeddedParams(dir.file(u"erp%1.fdb"_s.arg(trial)));
        makeErpDatabase(erpParams);
        ConnectorHome home(erpParams, pos);

        killAfter(home, u"sync-products"_s, moment(productsMs));
        {
            db::Connection erp(erpParams);
            erp.open();
            EXPECT_EQ(notIn(readErpContents(erp).masterRows, clean.masterRows).join(u'\n').toStdString(), "");
        }
        ASSERT_EQ(home.run(u"sync-products"_s), 0) << home.log().toStdString();

        killAfter(home, u"sync-docs"_s, moment(docsMs));
        {
            db::Connection erp(erpParams);
            erp.open();
            const ErpContents killed = readErpContents(erp);
            EXPECT_EQ(notIn(killed.masterRows, clean.masterRows).join(u'\n').toStdString(), "");
            for (const auto& [reference, rows] : killed.documents)
                EXPECT_EQ(rows.join(u'\n').toStdString(), clean.documents.at(reference).join(u'\n').toStdString())
                    << "a half-written document";
            EXPECT_EQ(numbersProblem(erp).toStdString(), "");
        }
        ASSERT_EQ(home.run(u"sync-docs"_s), 0) << home.log().toStdString();

        db::Connection erp(erpParams);
        erp.open();
        const ErpContents after = readErpContents(erp);
        EXPECT_EQ(after.masterRows.join(u'\n').toStdString(), clean.masterRows.join(u'\n').toStdString());
        EXPECT_TRUE(after.documents == clean.documents);
        EXPECT_EQ(numbersProblem(erp).toStdString(), "");
    }
}

}  // namespace
}  // namespace velka::test
