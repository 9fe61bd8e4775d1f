// A fresh database with a few small tables shaped like the ERP's (mixed-case names, a record
// number "Aa", a generator, a memo, a table without "Aa"), an open connection whose error event
// records what it sees, and helpers that read the database behind the datasets' back.
#pragma once

#include "db/connection.h"
#include "db/dataset.h"
#include "db/sql_monitor.h"
#include "tests/support/test_database.h"
#include "util/format_settings.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <memory>

namespace velka::test {

// Records every statement the connection runs.
class RecordingMonitor : public db::SqlMonitor {
public:
    void statement(const QString& sql, const db::Params&) override { statements.append(sql); }
    QStringList statements;
};

// Copies the dataset tests' database (tables and rows below, made once per build and kept
// in the build tree) to `path`.
void copyDatasetTestDatabase(const QString& path);

class DatasetDbTest : public ::testing::Test {
protected:
    void SetUp() override {
        formatSettings() = FormatSettings::greek();
        connection->onError = [this](db::Connection&, const db::DatabaseError& e) { errorsSeen.append(e.message()); };
    }

    int sql(const char* text, const db::Params& params = {}) {
        return connection->execute(QString::fromUtf8(text), params);
    }
    QVariant queryValue(const char* text, const db::Params& params = {}) {
        return connection->queryValue(QString::fromUtf8(text), params);
    }
    // A text of the database (list() gives a BLOB, read here as text).
    QString text(const char* query) {
        const QVariant v = queryValue(query);
        return v.canConvert<db::BlobRef>() && v.typeId() == qMetaTypeId<db::BlobRef>()
                   ? connection->readMemo(v.value<db::BlobRef>())
                   : v.toString();
    }
    int rowsIn(const char* table) {
        return queryValue((QByteArray("select count(*) from \"") + table + "\"").constData()).toInt();
    }

    // The tax offices: a whole-table dataset with a lookup of the relation kind.
    void defineDoy(db::Dataset& doy, db::Dataset& sxeseis) {
        sxeseis.setTableName(QStringLiteral("sxeseis"));
        sxeseis.addField(QStringLiteral("Aa"), db::DataType::integer);
        sxeseis.addField(QStringLiteral("Perigrafh"), db::DataType::text, 100);
        doy.setSql(QStringLiteral(R"(select * from "doy" order by "Aa")"));
        doy.setUpdateTable(QStringLiteral("doy"));
        doy.addField(QStringLiteral("Aa"), db::DataType::integer);
        doy.addField(QStringLiteral("kvdikos"), db::DataType::integer);
        doy.addField(QStringLiteral("Titlos"), db::DataType::text, 100);
        doy.addField(QStringLiteral("Eidos"), db::DataType::smallint);
        doy.addField(QStringLiteral("modified"), db::DataType::dateTime);
        doy.addLookupField(QStringLiteral("eidos_"), db::DataType::text, QStringLiteral("Eidos"), sxeseis,
                           QStringLiteral("Aa"), QStringLiteral("Perigrafh"));
    }

    // Customers with a lookup of their tax office and numbering from the generator.
    void definePelates(db::Dataset& pelates, db::Dataset& doy) {
        pelates.setSql(QStringLiteral(R"(select * from "pelates" order by "Aa")"));
        pelates.setUpdateTable(QStringLiteral("pelates"));
        pelates.addField(QStringLiteral("Aa"), db::DataType::integer);
        pelates.addField(QStringLiteral("Kvdikos"), db::DataType::text, 40);
        pelates.addField(QStringLiteral("Onoma"), db::DataType::text, 100);
        pelates.addField(QStringLiteral("Doy"), db::DataType::integer);
        pelates.addField(QStringLiteral("Ypoloipo"), db::DataType::floating);
        pelates.addField(QStringLiteral("Hmeromhnia"), db::DataType::date);
        pelates.addField(QStringLiteral("Shmeivseis"), db::DataType::memo);
        pelates.addField(QStringLiteral("modified"), db::DataType::dateTime);
        pelates.addLookupField(QStringLiteral("titlosdoy"), db::DataType::text, QStringLiteral("Doy"), doy,
                               QStringLiteral("Aa"), QStringLiteral("Titlos"));
        pelates.addLookupField(QStringLiteral("kvdikosdoy"), db::DataType::integer, QStringLiteral("Doy"), doy,
                               QStringLiteral("Aa"), QStringLiteral("kvdikos"));
        pelates.onNewRecord = [this](db::Dataset& ds) {
            ds.fieldByName(QStringLiteral("Aa"))
                .setValue(queryValue(R"(select gen_id("gen_pelates_id", 1) from rdb$database)"));
        };
    }

    static std::unique_ptr<db::Connection> connectToCopy(const QString& path) {
        copyDatasetTestDatabase(path);
        auto connection = std::make_unique<db::Connection>(embeddedParams(path));
        connection->open();
        return connection;
    }

    QTemporaryDir folder;
    // Made at construction, so datasets that are members of derived fixtures can use it.
    std::unique_ptr<db::Connection> connection{connectToCopy(folder.filePath(QStringLiteral("datasets.fdb")))};
    QStringList errorsSeen;
};

}  // namespace velka::test
