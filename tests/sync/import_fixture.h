// A program folder with a fresh ERP database (of an ErpFlavour, by default the programs' own
// schema) and a fresh POS database on the embedded engine, the ERP datasets connected,
// velka.ini pointing at the POS database, and a connector activated over them, as the window
// activates it. Helpers insert POS rows and read ERP rows directly.
#pragma once

#include "erp/settings_access.h"
#include "sync/connector.h"
#include "tests/support/erp_datasets_test_access.h"
#include "tests/support/erp_flavour.h"
#include "tests/support/recording_ui.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/template_database.h"
#include "tests/support/test_database.h"
#include "util/format_settings.h"
#include "util/ini_file.h"

#include <gtest/gtest.h>

#include <QDir>
#include <memory>

namespace velka::test {

// The settings store's file back end, reduced to what the imports read: "#" is the personal
// "settings.ini".
class IniSettingsStore : public erp::SettingsAccess {
public:
    explicit IniSettingsStore(QString personalFolder) : tempcur_(std::move(personalFolder)) {}
    QString accessSetting(const QString& filename_, const QString& root_, const QString& key_, const QString& value_,
                          SettingMode action_) override {
        // The folder and file name are joined without a separator, so the folder given to the
        // constructor must end in a slash.
        const QString file = filename_ == QStringLiteral("#") ? tempcur_ + QStringLiteral("settings.ini") : filename_;
        return IniReadWrite(file, root_, key_, value_, action_);
    }

private:
    QString tempcur_;
};

class ImportTest : public ::testing::Test {
protected:
    // On the programs' own ERP schema, or on the ERP database of `flavour` through a
    // connection in its character set.
    explicit ImportTest(const ErpFlavour& flavour = fullErp()) : erpFlavour(flavour) {
        // The format settings are shared by the whole process, so every test sets them instead of
        // relying on what an earlier one left.
        formatSettings() = FormatSettings::greek();
        QDir().mkpath(personalFolder);
        // Both files must exist before the connections are opened below. The `pos` member was
        // built earlier with its path, but it does not open until the body calls it.
        copyFreshErpDatabase(flavour, erpPath);
        copyFreshDatabase(DatabaseKind::pos, posPath);
        erp.erpDatabase.params() = erpParams(flavour, erpPath);
        erp.erpDatabase.open();
        pos.open();
        // The connector opens its own POS connection from these keys, separate from the `pos`
        // connection through which tests insert rows.
        setVelka("dbdatabase", posPath);
        setVelka("dbusername", QStringLiteral("SYSDBA"));
        // The lambda reads `now` at each call, so a test that changes the member moves the clock
        // for the datasets and the connector alike.
        erp.setClock([this] { return now; });
    }
    // Closes both POS connections while the scratch folder still exists; the members, the folder
    // among them, are destroyed after this body.
    ~ImportTest() override {
        connector.posDatabase.close();
        pos.close();
    }

    void setVelka(const char* key, const QString& value) {
        IniReadWrite(dataFolder + QStringLiteral("velka.ini"), QStringLiteral("General"), QString::fromUtf8(key), value,
                     SettingMode::save);
    }
    QString syncValue(const char* key) {
        return IniReadWrite(dataFolder + QStringLiteral("velka_sync.ini"), QStringLiteral("General"),
                            QString::fromUtf8(key), QStringLiteral("<none>"), SettingMode::restore);
    }

    // POS rows.
    void posSql(const QString& sql, const db::Params& params) { pos.execute(sql, params); }
    // The default register date lies before `now`, so the customer import reads the row. Passing a
    // null date gives a customer who comes in just through an order.
    void customer(int id, const QString& name, const QVariant& registered = QDate(2025, 1, 10),
                  const QString& bell = {}, const QVariant& doy = {}, const QVariant& region = 0) {
        posSql(QStringLiteral("insert into CUSTOMERS (ID, NAME, ADDRESS, ADDRESSNUM, REGION, REGISTERDATE, BELL, DOY) "
                              "values (?, ?, ?, ?, ?, ?, ?, ?)"),
               {id, name, QStringLiteral("Ερμού"), QStringLiteral("5"), region, registered, bell, doy});
    }
    void phone(int id, int customer, const QString& number) {
        posSql(QStringLiteral("insert into PHONES (ID, CUSTOMER, PHONE) values (?, ?, ?)"), {id, customer, number});
    }
    void region(int id, const QString& name) {
        posSql(QStringLiteral("insert into REGIONS (ID, NAME) values (?, ?)"), {id, name});
    }
    void category(int id, const QString& name) {
        posSql(QStringLiteral("insert into CATEGORIES (ID, NAME) values (?, ?)"), {id, name});
    }
    // VAT is in hundredths of a percent and the price includes it: 2400 with 12.40 is 24 %, which
    // makes 10.00 net in the ERP.
    void kind(int id, int category, const QString& name, int vat, double price, double cost = 0) {
        posSql(QStringLiteral("insert into KINDS (ID, CATEGORY, NAME, VAT, PRICE, COST) values (?, ?, ?, ?, ?, ?)"),
               {id, category, name, vat, price, cost});
    }
    void ingredient(int id, const QString& name, double price) {
        posSql(QStringLiteral("insert into INGREDIENTS (ID, NAME, PRICE) values (?, ?, ?)"), {id, name, price});
    }
    void includedPrefix(int id, const QString& name) {
        posSql(QStringLiteral("insert into INCLUDEDPREFIXES (ID, NAME) values (?, ?)"), {id, name});
    }
    // The shift date is taken from `placed`, so this needs a valid date and time; a test for an
    // order without one has to write its own insert.
    void order(int id, int customer, const QDateTime& placed, const QString& comments = {}) {
        posSql(QStringLiteral("insert into ORDERS (ID, CUSTOMER, ORDERDATE, COMMENTS, SHIFTDATE, SHIFT) "
                              "values (?, ?, ?, ?, ?, 'A')"),
               {id, customer, placed, comments, placed.date()});
    }
    // CATEGORY is written as 1 whatever the product, so tests put their products in category 1.
    // `kind` may name a product the POS lacks, which some tests rely on.
    void detail(int id, int orderId, int kind, double qty, double price, int vat) {
        posSql(QStringLiteral("insert into ORDERDETAILS (ID, ORDERID, KIND, CATEGORY, QTY, PRICE, VAT) "
                              "values (?, ?, ?, 1, ?, ?, ?)"),
               {id, orderId, kind, qty, price, vat});
    }
    // Hangs on an order line, not on the order: `detailId` is the ID given to detail().
    void included(int id, int detailId, int ingredientId, const QString& details, double qty, double price) {
        posSql(QStringLiteral("insert into INCLUDED (ID, ORDERDETAIL, INGREDIENT, DETAILS, QTY, PRICE) "
                              "values (?, ?, ?, ?, ?, ?)"),
               {id, detailId, ingredientId, details, qty, price});
    }

    // ERP reads behind the datasets' back.
    QVariant erpValue(const QString& sql, const db::Params& params = {}) {
        return erp.erpDatabase.queryValue(sql, params);
    }
    int erpCount(const QString& table) {
        // The name is quoted and therefore case-sensitive, so it must be spelled as in the ERP
        // schema.
        return erpValue(QStringLiteral("select count(*) from \"%1\"").arg(table)).toInt();
    }

    void activate() { connector.activate(); }
    // Activating before each sync makes changes to velka.ini between two runs take effect, such as
    // a new prefix or document type.
    sync::RunSummary syncDocs() {
        activate();
        return connector.syncDocuments();
    }
    sync::RunSummary syncProducts() {
        activate();
        return connector.syncProducts();
    }

    ErpFlavour erpFlavour;
    // Members are built in this order and destroyed in reverse. The folder comes first because the
    // paths below derive from it, and the connector last because it is given the datasets, store
    // and user interface; moving one above what it uses would hand out an unbuilt object.
    ScratchDir dir;
    // File names are appended directly to this, so the path has to end in a slash.
    QString dataFolder = dir.path();
    QString personalFolder = dataFolder + QStringLiteral("personal/tester/");
    QString erpPath = dataFolder + QStringLiteral("erp.fdb");
    QString posPath = dataFolder + QStringLiteral("pos.fdb");
    // A fixed moment keeps the results repeatable. It does not affect the clock of the POS
    // database server.
    QDateTime now = QDateTime(QDate(2025, 3, 7), QTime(14, 5, 9));
    db::Connection pos{embeddedParams(posPath)};
    IniSettingsStore store{personalFolder};
    RecordingUi ui;
    erp::ErpDatasetsTestAccess erp{store};
    sync::Connector connector{
        sync::ConnectorEnvironment{dataFolder, personalFolder, erp, store, ui, {}, [this] { return now; }}};
};

}  // namespace velka::test
