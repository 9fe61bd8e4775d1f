// A fresh ERP database (every table, generator and reference row) on the embedded engine, the
// data module's datasets connected to it, a settings store in memory, a pinned clock, and small
// helpers that read the database behind the datasets' back or count the statements sent.
#pragma once

#include "db/connection.h"
#include "db/dataset.h"
#include "db/sql_monitor.h"
#include "erp/settings_access.h"
#include "schema/schema.h"
#include "tests/support/erp_datasets_test_access.h"
#include "tests/support/erp_flavour.h"
#include "tests/support/template_database.h"
#include "tests/support/test_database.h"
#include "util/errors.h"
#include "util/format_settings.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>

namespace velka::test {

// Settings in memory: "file|section|key" -> value; `restore` of a missing or empty value
// returns the default. `failing` makes every call raise, as a broken store would.
class MemorySettings : public erp::SettingsAccess {
public:
    QString accessSetting(const QString& filename_, const QString& root_, const QString& key_, const QString& value_,
                          SettingMode action_) override {
        if (failing) throw velka::Error(QStringLiteral("settings store unavailable"));
        const QString id = filename_ + QLatin1Char('|') + root_ + QLatin1Char('|') + key_;
        reads.append(id);
        if (action_ == SettingMode::save) {
            values[id] = value_;
            return {};
        }
        const QString stored = values.value(id);
        return stored.isEmpty() ? value_ : stored;
    }
    void set(const char* key, const QString& value) {
        values[QStringLiteral("#|main|") + QString::fromUtf8(key)] = value;
    }

    QHash<QString, QString> values;
    QStringList reads;
    bool failing = false;
};

// Counts the statements a connection sends.
class CountingMonitor : public db::SqlMonitor {
public:
    void statement(const QString& sql, const db::Params& values) override {
        statements.append(sql);
        params.append(values);
    }
    QStringList statements;
    QList<db::Params> params;
};

class ErpDatasetsTest : public ::testing::Test {
protected:
    // On the programs' own ERP schema, or on the ERP database of `flavour` through a connection
    // in its character set.
    explicit ErpDatasetsTest(const ErpFlavour& flavour = fullErp()) {
        formatSettings() = FormatSettings::greek();
        path_ = dir_.path() + QStringLiteral("/erp.fdb");
        copyFreshErpDatabase(flavour, path_);
        const db::ConnectionParams params = erpParams(flavour, path_);
        erp.erpDatabase.params() = params;
        erp.erpDatabase.open();
        erp.setClock([this] { return now; });
    }
    ~ErpDatasetsTest() override {
        erp.erpDatabase.setMonitor(nullptr);
        for (db::Dataset* ds : {&erp.pvlhseis, &erp.grammes})
            if (ds->isActive() && ds->updatesPending()) ds->cancelUpdates();
    }

    // Statements of our own, beside the datasets.
    int sql(const char* text, const db::Params& params = {}) {
        return erp.erpDatabase.execute(QString::fromUtf8(text), params);
    }
    QVariant queryValue(const char* text, const db::Params& params = {}) {
        return erp.erpDatabase.queryValue(QString::fromUtf8(text), params);
    }
    int rowsIn(const char* table) {
        return queryValue((QByteArray("select count(*) from \"") + table + "\"").constData()).toInt();
    }

    static db::Field& f(db::Dataset& ds, const char* name) { return ds.fieldByName(QString::fromUtf8(name)); }
    static double num(db::Dataset& ds, const char* name) { return f(ds, name).asFloat(); }
    static QString text(db::Dataset& ds, const char* name) { return f(ds, name).asString(); }
    static void set(db::Dataset& ds, const char* name, const QVariant& value) { f(ds, name).setValue(value); }

    // The documents and their lines with immediate posts, as the imports use them, positioned on
    // the document type `type`.
    void openDocuments(int type = 40) {
        erp.pvlhseis.setCachedUpdates(false);
        erp.grammes.setCachedUpdates(false);
        erp.grammes.open();
        erp.pvlhseis.open();
        erp.fpa.open();
        ASSERT_TRUE(erp.eidhpar.locate(QStringLiteral("Aa"), type));
    }

    // Appends and posts a document of the current type; it stays the current row.
    int postDocument(const QVariant& customer = {}) {
        erp.pvlhseis.append();
        set(erp.pvlhseis, "Parastatiko", f(erp.eidhpar, "Aa").value());
        set(erp.pvlhseis, "Kvdikospelath", customer);
        erp.pvlhseis.post();
        return f(erp.pvlhseis, "Aa").asInteger();
    }

    struct Line {
        double quantity;
        double price;
        double discount;
        double vatRate;
        int unit = 1;
        const char* code = "RP1";
        QVariant type = {};
    };
    // Appends and posts a line of the current document, filled as the order import fills it.
    void postLine(const Line& line) {
        erp.grammes.append();
        set(erp.grammes, "Aapar", f(erp.pvlhseis, "Aa").value());
        set(erp.grammes, "KvdikosEidoys", QString::fromUtf8(line.code));
        set(erp.grammes, "Monada", line.unit);
        set(erp.grammes, "fpa_", line.vatRate);
        set(erp.grammes, "Posothta", line.quantity);
        set(erp.grammes, "Timh", line.price);
        set(erp.grammes, "Ekptvsh", line.discount);
        set(erp.grammes, "type", line.type);
        erp.grammes.post();
    }

    // A pinned "now" for the before-post stamp (whole milliseconds survive the database).
    QDateTime now = QDateTime(QDate(2024, 3, 15), QTime(10, 20, 30, 400));
    QTemporaryDir dir_{QStringLiteral("/tmp/velka-erp-XXXXXX")};
    QString path_;
    MemorySettings settings;
    erp::ErpDatasetsTestAccess erp{settings};
};

// Doubles compared within a few units in the last place, as results that are never rounded.
inline ::testing::AssertionResult sameDouble(double actual, double expected) {
    const double tolerance = 8 * std::numeric_limits<double>::epsilon() * std::max(1.0, std::fabs(expected));
    if (std::fabs(actual - expected) <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "actual " << actual << " expected " << expected;
}

}  // namespace velka::test
