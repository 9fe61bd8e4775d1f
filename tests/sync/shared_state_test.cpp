// The held rows and the stamps of one data folder changed by several real processes at once:
// each change is merged into the file as it stands, so no process drops another's rows or
// stamps, and a lock left by a killed process does not block the others.
#include "sync/held_rows.h"
#include "sync/state_file_lock.h"
#include "sync/sync_state.h"
#include "tests/support/scratch_dir.h"
#include "util/errors.h"
#include "util/ini_file.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <atomic>
#include <memory>
#include <thread>

namespace velka::test {
namespace {

using namespace Qt::Literals::StringLiterals;

const QFileDevice::Permissions kGroupOrOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                QFileDevice::WriteOther | QFileDevice::ExeOther;
const sync::RowProblems kTooLong{{u"NAME"_s, u"longer than its ERP column"_s}};

class SharedStateTest : public ::testing::Test {
protected:
    std::unique_ptr<QProcess> start(const QStringList& args) const {
        auto process = std::make_unique<QProcess>();
        process->start(QStringLiteral(VELKA_STATE_WRITER_PATH), QStringList{folder.path()} + args);
        EXPECT_TRUE(process->waitForStarted(10000)) << qPrintable(process->errorString());
        return process;
    }
    static void expectSucceeded(QProcess& process) {
        ASSERT_TRUE(process.waitForFinished(120000));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    }
    void runWriter(const QStringList& args) const { expectSucceeded(*start(args)); }

    QString heldFile() const { return sync::HeldRows::fileIn(folder.path()); }
    void hold(sync::HeldRows& held, const QString& table, int id) const {
        held.hold(table, QString::number(id), kTooLong, QDateTime::currentDateTime());
    }

    ScratchDir folder;
};

TEST_F(SharedStateTest, ARunKeepsTheRowsAnotherProcessHeldAndReleasedMeanwhile) {
    {
        sync::HeldRows earlier(folder.path());
        hold(earlier, u"ORDERS"_s, 5);
        hold(earlier, u"ORDERS"_s, 6);
    }
    // This process read the list before the other one changed it.
    sync::HeldRows held(folder.path());
    held.release(u"ORDERS"_s, u"6"_s);

    runWriter({u"hold"_s, u"KINDS"_s, u"100"_s, u"3"_s});
    runWriter({u"release"_s, u"ORDERS"_s, u"5"_s});

    hold(held, u"CUSTOMERS"_s, 13);
    held.commitReleases();

    const sync::HeldRows after(folder.path());
    EXPECT_EQ(after.ids(u"KINDS"_s), (QStringList{u"100"_s, u"101"_s, u"102"_s}));
    EXPECT_EQ(after.ids(u"CUSTOMERS"_s), QStringList{u"13"_s});
    // Order 5 went through in the other process: this one's older list does not bring it back.
    EXPECT_EQ(after.ids(u"ORDERS"_s), QStringList());
    // And this process now sees what the other one held.
    EXPECT_TRUE(held.isHeld(u"KINDS"_s, u"101"_s));
    EXPECT_FALSE(held.isHeld(u"ORDERS"_s, u"5"_s));
    EXPECT_EQ(QFile::permissions(heldFile()) & kGroupOrOthers, QFileDevice::Permissions());
}

TEST_F(SharedStateTest, ProcessesHoldingRowsAtTheSameTimeKeepEveryRow) {
    auto orders = start({u"hold"_s, u"ORDERS"_s, u"1"_s, u"150"_s});
    auto kinds = start({u"hold"_s, u"KINDS"_s, u"1"_s, u"150"_s});
    sync::HeldRows held(folder.path());
    for (int id = 1; id <= 60; ++id) hold(held, u"CUSTOMERS"_s, id);
    expectSucceeded(*orders);
    expectSucceeded(*kinds);

    const sync::HeldRows after(folder.path());
    EXPECT_EQ(after.ids(u"ORDERS"_s).size(), 150);
    EXPECT_EQ(after.ids(u"KINDS"_s).size(), 150);
    EXPECT_EQ(after.ids(u"CUSTOMERS"_s).size(), 60);
    EXPECT_FALSE(QFile::exists(sync::StateFileLock::lockFileOf(heldFile())));
}

TEST_F(SharedStateTest, StampsWrittenByProcessesAtTheSameTimeAreAllKept) {
    const sync::SyncState state(folder.path());
    auto customers = start({u"stamp"_s, u"customers"_s, u"12/1/26 #"_s, u"200"_s});
    auto orders = start({u"stamp"_s, u"orders"_s, u"12/1/26 10:00:00 #"_s, u"200"_s});
    for (int i = 1; i <= 100; ++i) state.setLastProducts(u"12/2/26 #"_s + QString::number(i));
    expectSucceeded(*customers);
    expectSucceeded(*orders);

    const IniDocument file = loadIniFile(state.file());
    EXPECT_EQ(file.value(u"General"_s, u"lastupdate_cust"_s), u"12/1/26 #200"_s);
    EXPECT_EQ(file.value(u"General"_s, u"lastupdate_doc"_s), u"12/1/26 10:00:00 #200"_s);
    EXPECT_EQ(file.value(u"General"_s, u"lastupdate"_s), u"12/2/26 #100"_s);
    EXPECT_EQ(QFile::permissions(state.file()) & kGroupOrOthers, QFileDevice::Permissions());
}

TEST_F(SharedStateTest, AChangeWaitsForALiveHolderAndTakesOverTheLockOfAKilledOne) {
    auto keeper = start({u"keep-lock"_s, u"velka_held.json"_s});
    ASSERT_TRUE(keeper->waitForReadyRead(20000));
    ASSERT_EQ(keeper->readLine().trimmed(), "locked");

    std::atomic<bool> done{false};
    std::exception_ptr failure;
    QElapsedTimer sinceKill;
    std::thread change([&] {
        try {
            sync::HeldRows held(folder.path());
            hold(held, u"ORDERS"_s, 901);
        } catch (...) {
            failure = std::current_exception();
        }
        done = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    EXPECT_FALSE(done) << "the change did not wait for the process holding the lock";
    EXPECT_FALSE(QFile::exists(heldFile()));

    keeper->kill();  // SIGKILL: the lock file stays behind
    keeper->waitForFinished(10000);
    sinceKill.start();
    change.join();
    ASSERT_FALSE(failure);
    // Taken over at once (the holder is dead), not after the stale time.
    EXPECT_LT(sinceKill.elapsed(), sync::StateFileLock::staleAfterMs / 2);
    EXPECT_TRUE(sync::HeldRows(folder.path()).isHeld(u"ORDERS"_s, u"901"_s));
}

TEST_F(SharedStateTest, AFileDamagedMeanwhileIsAnErrorNamingItAndIsLeftAsItIs) {
    sync::HeldRows held(folder.path());
    hold(held, u"ORDERS"_s, 900);
    const QByteArray damaged = "{\"ORDERS\": {\"900\": ";
    writeFileBytes(heldFile(), damaged);
    try {
        hold(held, u"ORDERS"_s, 901);
        FAIL() << "a damaged file was replaced";
    } catch (const FileError& e) {
        EXPECT_TRUE(e.message().contains(heldFile())) << qPrintable(e.message());
        EXPECT_TRUE(e.message().contains(u"damaged"_s)) << qPrintable(e.message());
    }
    EXPECT_EQ(readFileBytes(heldFile()), damaged);
    // The lock was let go: once the file is restored the next change goes through.
    QFile::remove(heldFile());
    hold(held, u"ORDERS"_s, 902);
    EXPECT_EQ(sync::HeldRows(folder.path()).ids(u"ORDERS"_s), QStringList{u"902"_s});
}

}  // namespace
}  // namespace velka::test
