// A program folder for the data module's start-up: "personal/tester/", "dbs/", "language/"
// with its word list, a copy of a fresh ERP database (of an ErpFlavour, by default the programs'
// own schema) at "dbs/main.fdb" when asked, a pinned clock and user, a Ui that records, and a
// process end that throws instead of ending the test.
#pragma once

#include "erp/erp_session.h"
#include "erp/startup_context.h"
#include "schema/schema.h"
#include "tests/support/erp_datasets_test_access.h"
#include "tests/support/erp_flavour.h"
#include "tests/support/recording_ui.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/template_database.h"
#include "tests/support/test_database.h"
#include "util/fatal_error.h"
#include "util/format_settings.h"
#include "util/ini_file.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>
#include <optional>

namespace velka::erp {

// Pins what the start-up would have read, for tests that call a handler without it.
struct SessionTestPeer {
    static SessionSettings& settings(ErpSession& session) { return session.sessionSettings_; }
};

}  // namespace velka::erp

namespace velka::test {

// Records the icon of every message as well.
class IconUi : public RecordingUi {
public:
    void message(Icon icon, const QString& text) override {
        icons.push_back(icon);
        RecordingUi::message(icon, text);
    }
    std::vector<Icon> icons;
};

class StartupTest : public ::testing::Test {
protected:
    static constexpr const char* kUser = "tester";

    // "dbs/main.fdb" and the other installed databases are of `flavour`.
    explicit StartupTest(const ErpFlavour& flavour = fullErp()) : erpFlavour(flavour) {}

    void SetUp() override {
        formatSettings() = FormatSettings::greek();
        QDir(home.path()).mkpath(QStringLiteral("personal/tester"));
        QDir(home.path()).mkpath(QStringLiteral("dbs"));
        QDir(home.path()).mkpath(QStringLiteral("language"));
        writeFileBytes(home.file(QStringLiteral("language/search.txt")), "ΠΕΛΑΤΗΣ\nΕΙΔΟΣ\n");
    }
    void TearDown() override {
        session.reset();
        formatSettings() = FormatSettings::greek();
    }

    QString dataFolder() const { return home.path(); }
    QString personalFolder() const { return home.path() + QStringLiteral("personal/tester/"); }
    QString workstationIni() const { return dataFolder() + QStringLiteral("settings.ini"); }
    QString personalIni() const { return personalFolder() + QStringLiteral("settings.ini"); }
    QString prvFile() const { return personalFolder() + QStringLiteral("tester.prv"); }

    // Copies the fresh ERP database to `relativePath` under the program folder.
    QString installErp(const QString& relativePath = QStringLiteral("dbs/main.fdb")) {
        const QString target = home.file(relativePath);
        QFile::remove(target);
        copyFreshErpDatabase(erpFlavour, target);
        return target;
    }

    static void setKey(const QString& file, const QString& section, const QString& key, const QString& value) {
        IniReadWrite(file, section, key, value, SettingMode::save);
    }
    // The stored value, or nullopt when the file or key is missing (reads without writing).
    static std::optional<QString> keyOf(const QString& file, const QString& section, const QString& key) {
        return loadIniFile(file).value(section, key);
    }

    // The usual workstation: the ERP database's own character set (its Greek rows), logs off.
    void plainWorkstation() {
        setKey(workstationIni(), QStringLiteral("DB"), QStringLiteral("charset"),
               QString::fromLatin1(erpFlavour.charset));
        setKey(workstationIni(), QStringLiteral("General"), QStringLiteral("Logs"), QStringLiteral("0"));
    }

    erp::StartupContext context() {
        erp::StartupContext c;
        c.programFolder = dataFolder();
        c.userName = QString::fromLatin1(kUser);
        c.profile = profile;
        c.upgradeCheck = upgradeCheck;
        c.now = [this] { return clock; };
        c.ui = &ui;
        c.mainWindowVisible = [this] { return mainWindowVisible; };
        c.firebirdServerRunning = [this] { return serverRunning; };
        c.embeddedEngineInstalled = [this](const QString& library) {
            librariesChecked << library;
            return embeddedEngine;
        };
        c.adjustInstanceCount = [this](InstanceCountStep step) {
            return step == InstanceCountStep::down ? --instances : ++instances;
        };
        c.createDirForEveryone = [](const QString& folder) { return QDir().mkdir(folder); };
        c.createUserFolder = [](const QString& folder) { return QDir().mkdir(folder); };
        c.shellOpenFile = [this](const QString& file) { shellOpened << file; };
        c.killProcessByName = [this](const QString& exe) {
            killed << exe;
            return true;
        };
        c.isWindows64 = [] { return false; };
        c.windowsVersionCode = [] { return 0; };
        c.logEnvironment.now = [this] { return clock; };
        c.logEnvironment.variable = [this](const char* name) {
            return QByteArray(name) == "APPDATA" ? home.path() + QStringLiteral("appdata") : QString();
        };
        c.logEnvironment.programFilePath = [this] { return dataFolder() + QStringLiteral("velkaconnector"); };
        c.logEnvironment.applicationTitle = [] { return QStringLiteral("velka connector"); };
        c.logEnvironment.userName = [] { return QString::fromLatin1(kUser); };
        c.logEnvironment.computerName = [] { return QStringLiteral("pos1"); };
        return c;
    }

    erp::ErpSession& makeSession() {
        session = std::make_unique<erp::ErpSession>(context());
        return *session;
    }

    // Runs the start-up; the exit code of the fatal condition it reported, nullopt when it returned.
    std::optional<ExitCode> start() {
        if (!session) makeSession();
        try {
            session->start();
        } catch (const FatalError& end) {
            return end.code();
        }
        return std::nullopt;
    }

    // The log lines of the day (the log folder of the pinned environment).
    QStringList logLines() const {
        QDir folder(home.path() + QStringLiteral("appdata/QWT systems/Logs/velka/connector/"));
        QStringList lines;
        for (const QString& name : folder.entryList({QStringLiteral("*.log")}, QDir::Files))
            lines += QString::fromUtf8(readFileBytes(folder.filePath(name)))
                         .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        return lines;
    }

    ErpFlavour erpFlavour;
    ScratchDir home;
    IconUi ui;
    QDateTime clock{QDate(2024, 1, 15), QTime(13, 5, 9)};
    QString profile;
    erp::UpgradeCheck upgradeCheck = erp::UpgradeCheck::on;
    bool serverRunning = false;
    bool embeddedEngine = true;
    bool mainWindowVisible = true;
    int instances = 0;
    QStringList librariesChecked, shellOpened, killed;
    std::unique_ptr<erp::ErpSession> session;
};

}  // namespace velka::test
