// The demo: an ERP and a POS database with generated data in a folder of the user's choice,
// on the embedded engine, with the settings pointing at them; then both syncs.
#include "cli/commands.h"

#include "schema/schema.h"
#include "tools/pos_generator.h"
#include "util/errors.h"
#include "util/ini_file.h"
#include "util/system.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

namespace velka::cli {

using namespace Qt::Literals::StringLiterals;

namespace {

void say(const QString& text) {
    const QByteArray bytes = (text + u"\n"_s).toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

db::ConnectionParams embedded(const QString& path) {
    db::ConnectionParams params;
    params.database = path;
    return params;
}

// Creates the databases that do not exist yet; existing ones are kept as they are.
// A demo trades the safety of synchronous writes against a crash of the machine for speed.
void createDatabases(const QString& erpPath, const QString& posPath, const tools::PosDataOptions& data) {
    if (!QFileInfo::exists(erpPath)) {
        say(u"Creating the ERP database %1"_s.arg(erpPath));
        schema::createErpDatabase(embedded(erpPath), schema::Writes::asynchronous);
    }
    if (!QFileInfo::exists(posPath)) {
        say(u"Creating the POS database %1 with generated data"_s.arg(posPath));
        schema::createPosDatabase(embedded(posPath), schema::Writes::asynchronous);
        const tools::PosDataSummary made = tools::generatePosData(embedded(posPath), data);
        say(u"  %1 customers, %2 orders with %3 details, %4 products, %5 ingredients, %6 categories"_s
                .arg(made.customers)
                .arg(made.orders)
                .arg(made.orderDetails)
                .arg(made.products)
                .arg(made.ingredients)
                .arg(made.categories));
    }
}

// Points the workstation settings at the demo ERP database and velka.ini at the POS database.
void writeSettings(const QString& folder, const QString& erpPath, const QString& posPath) {
    const QString settings = folder + u"settings.ini"_s;
    IniReadWrite(settings, u"DB"_s, u"path"_s, erpPath, SettingMode::save);
    IniReadWrite(settings, u"DB"_s, u"charset"_s, u"UTF8"_s, SettingMode::save);
    IniReadWrite(settings, u"DB"_s, u"force"_s, u"0"_s, SettingMode::save);
    const QString velka = sync::ConnectorSettings::fileIn(folder);
    IniReadWrite(velka, u"General"_s, u"dbdatabase"_s, posPath, SettingMode::save);
    IniReadWrite(velka, u"General"_s, u"dbserver"_s, QString(), SettingMode::save);
    IniReadWrite(velka, u"General"_s, u"dbusername"_s, u"SYSDBA"_s, SettingMode::save);
}

}  // namespace

int demo(const QString& folderArgument, TerminalUi& ui, const tools::PosDataOptions& data) {
    const QString folder = QDir(folderArgument).absolutePath() + u'/';
    try {
        if (!QDir().mkpath(folder + u"personal"_s))
            throw FileError(u"Cannot create the demo folder %1: check that its parent is writable."_s.arg(folder));
        const QString erpPath = folder + u"erp.fdb"_s;
        const QString posPath = folder + u"pos.fdb"_s;
        createDatabases(erpPath, posPath, data);
        writeSearchGroups(folder);
        writeSettings(folder, erpPath, posPath);
    } catch (const velka::Error& e) {
        ui.message(Ui::Icon::error, e.message());
        return exitStatus(ExitCode::failed);
    }

    say(u"Demo folder: %1"_s.arg(folder));
    const SessionOptions options{folder, {}, false};
    const int products = syncProducts(options, ui);
    if (products != exitStatus(ExitCode::success)) return products;
    return syncDocs(options, ui);
}

}  // namespace velka::cli
