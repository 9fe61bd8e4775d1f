// A demo folder for the process tests: an ERP and a POS database with a little generated data,
// synced once by the demo (in this process), and the settings pointing at them.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>

#include "cli/commands.h"
#include "tests/support/scratch_dir.h"
#include "util/ini_file.h"

namespace velka::test {

class DemoFolder {
public:
    // `nullPercent`: of the POS values left empty (an order without a date is held).
    explicit DemoFolder(int orders = 20, int nullPercent = tools::PosDataOptions{}.nullPercent) {
        tools::PosDataOptions data;
        data.nullPercent = nullPercent;
        data.customers = 12;
        data.orders = orders;
        data.products = 15;
        data.ingredients = 6;
        std::FILE* sink = std::tmpfile();
        cli::TerminalUi ui{sink};
        EXPECT_EQ(cli::demo(dir.path(), ui, data), exitStatus(ExitCode::success));
        std::fclose(sink);
    }
    QString path() const { return dir.path(); }
    QString file(const QString& name) const { return dir.file(name); }
    void setKey(const QString& key, const QString& value) const {
        IniReadWrite(dir.file(QStringLiteral("velka.ini")), QStringLiteral("General"), key, value, SettingMode::save);
    }
    QString stamp(const QString& key) const {
        return loadIniFile(dir.file(QStringLiteral("velka_sync.ini")))
            .value(QStringLiteral("General"), key)
            .value_or(QStringLiteral("<none>"));
    }

    ScratchDir dir;
};

}  // namespace velka::test
