/*
 * Checks finding processes by name, asking for the state of a service and killing by name. Name
 * matching works on records built by hand. The service tests point the process root of the
 * environment guard at a fake table in a scratch folder, so whatever runs on the machine has no
 * influence. The kill tests set no such root and act on real child processes, which are copies of
 * the sleep program under other names.
 */
#include "util/processes.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include "tests/support/scratch_dir.h"
#include "tests/util/system_environment_guard.h"

namespace velka {
namespace {

TEST(ProcessMatches, ComparesFileNamesWithAsciiLettersIgnoringCase) {
    // One matching source is enough: in the python3 row only argument 0 names osk.exe. Whole file
    // names are compared, so "osk.exe.bak" does not match, and an empty wanted name matches
    // nothing.
    const struct {
        const char* executable;
        const char* argument0;
        const char* shortName;
        const char* wanted;
        bool matches;
    } cases[] = {
        {"/opt/tools/osk.exe", "", "osk.exe", "osk.exe", true},
        {"/opt/tools/OSK.EXE", "", "OSK.EXE", "osk.exe", true},
        {"/opt/tools/osk.exe", "", "osk.exe", "/OPT/TOOLS/OSK.EXE", true},  // the full path as reported
        {"", "./osk.exe", "osk.exe", "OSK.exe", true},                      // program file hidden
        {"/usr/bin/python3", "/opt/tools/osk.exe", "python3", "osk.exe", true},
        {"/opt/tools/osk.exe.bak", "", "osk.exe.bak", "osk.exe", false},
        {"/opt/tools/αβγ", "", "αβγ", "ΑΒΓ", false},  // only a to z are compared without case
        {"/opt/tools/osk.exe", "", "osk.exe", "", false},
    };
    for (const auto& c : cases) {
        const RunningProcess process{1, QString::fromUtf8(c.executable), QString::fromUtf8(c.argument0),
                                     QString::fromUtf8(c.shortName)};
        EXPECT_EQ(processMatches(process, QString::fromUtf8(c.wanted)), c.matches) << c.executable << " " << c.wanted;
    }
}

// A process table of made-up entries, as the system lays it out.
class FakeProcessTable {
public:
    // Each process is a folder named by its number, as under /proc: comm holds the short name and
    // a newline, cmdline the arguments, each ended by a null byte.
    void add(int pid, const QByteArray& shortName, const QByteArray& cmdline) {
        const QString folder = dir_.file(QString::number(pid));
        QDir().mkpath(folder);
        test::writeFileBytes(folder + QStringLiteral("/comm"), shortName + "\n");
        test::writeFileBytes(folder + QStringLiteral("/cmdline"), cmdline);
    }
    QString root() const { return dir_.path(); }

private:
    test::ScratchDir dir_;
};

TEST(FirebirdServiceRunning, TrueExactlyWhenAFirebirdServerProcessRuns) {
    test::SystemEnvironmentGuard env;
    FakeProcessTable table;
    env->procRoot = table.root();
    // The length is given because the text contains null bytes; without it QByteArray would stop
    // after "/bin/bash". 9 + 1 + 2 + 1 makes 13, so a changed command line needs a new count.
    table.add(10, "bash", QByteArray("/bin/bash\0-l\0", 13));
    EXPECT_FALSE(firebirdServiceRunning());
    table.add(3446, "fbguard", QByteArray("/usr/sbin/fbguard\0-daemon\0", 26));
    // The same table answers differently once the entry is added, so the result must not be cached
    // between calls.
    EXPECT_TRUE(firebirdServiceRunning());
    EXPECT_EQ(serviceState(QString(), QStringLiteral("FirebirdServerDefaultInstance")), kServiceRunning);
}

TEST(ServiceState, IsZeroForAnUnknownServiceOrAnotherMachine) {
    test::SystemEnvironmentGuard env;
    FakeProcessTable table;
    env->procRoot = table.root();
    env->hostName = [] { return QStringLiteral("till-1.example"); };
    table.add(3447, "firebird", QByteArray("/usr/sbin/firebird\0", 19));
    EXPECT_EQ(serviceState(QString(), QStringLiteral("NoSuchService")), 0);
    // The server is in the table, but another machine was asked about, so the answer is 0.
    // "TILL-1" below does mean this host: case and the domain after the first dot are ignored.
    EXPECT_EQ(serviceState(QStringLiteral("office-pc"), QStringLiteral("FirebirdServerDefaultInstance")), 0);
    EXPECT_EQ(serviceState(QStringLiteral("TILL-1"), QStringLiteral("FirebirdServerDefaultInstance")), kServiceRunning);
    EXPECT_EQ(serviceState(QString(), QStringLiteral("firebird")), kServiceRunning);
}

// Starts a copy of the system's sleep program under another name.
class RenamedSleep {
public:
    // The program file is copied, not linked, so the running process carries the new name. Thirty
    // seconds outlast the test and still end a process that was left over.
    explicit RenamedSleep(const QString& name) {
        const QString path = dir_.file(name);
        EXPECT_TRUE(QFile::copy(QStandardPaths::findExecutable(QStringLiteral("sleep")), path));
        QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
        process_.start(path, {QStringLiteral("30")});
        EXPECT_TRUE(process_.waitForStarted());
    }
    // Waiting after the kill lets the child finish before its QProcess and then the folder with
    // its program file are destroyed.
    ~RenamedSleep() {
        process_.kill();
        process_.waitForFinished();
    }
    bool endsWithin(int ms) { return process_.waitForFinished(ms); }

private:
    test::ScratchDir dir_;
    QProcess process_;
};

TEST(KillProcessByName, StopsEveryMatchingProcessWhateverTheCaseOfAToZ) {
    RenamedSleep lower(QStringLiteral("osk.exe"));
    RenamedSleep upper(QStringLiteral("OSK.EXE"));
    // A single call has to end both processes, so the search may not stop at the first match.
    EXPECT_TRUE(killProcessByName(QStringLiteral("osk.exe")));
    EXPECT_TRUE(lower.endsWithin(5000));
    EXPECT_TRUE(upper.endsWithin(5000));
}

TEST(KillProcessByName, IsFalseWhenNoProcessMatches) {
    EXPECT_FALSE(killProcessByName(QStringLiteral("no-such-program-velka.exe")));
}

}  // namespace
}  // namespace velka
