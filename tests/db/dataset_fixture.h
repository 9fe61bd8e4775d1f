// A scratch database with a few small tables shaped like the ERP's (mixed-case names, a record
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
#include <functional>
#include <memory>

namespace velka::test {

// Records every statement the connection runs.
class RecordingMonitor : public db::SqlMonitor {
public:
    void statement(const QString& sql, const db::Params&) override { statements.append(sql); }
    QStringList statements;
};

class DatasetDbTest : public ::testing::Test {
protected:
    void SetUp() override {
        formatSettings() = FormatSettings::greek();
        connection->onError = [this](db::Connection&, const db::DatabaseError& e) { errorsSeen.append(e.message()); };
        {
            // One transaction for the definitions and one for the rows: every commit costs a
            // synchronous write.
            db::Transaction definitions(*connection);
            for (const char* ddl : {
                     R"(create table "sxeseis" ("Aa" integer not null primary key, "Perigrafh" varchar(100)))",
                     R"(create table "doy" ("Aa" integer not null primary key, "kvdikos" integer,
                        "Titlos" varchar(100), "Eidos" smallint, "modified" timestamp))",
                     R"(create table "pelates" ("Aa" integer not null primary key, "Kvdikos" varchar(40),
                        "Onoma" varchar(100), "Doy" integer, "Ypoloipo" double precision,
                        "Hmeromhnia" date, "Shmeivseis" blob sub_type text, "modified" timestamp,
                        "Kvdikos_upper" computed by (upper("Kvdikos"))))",
                     R"(create table "settings" ("pc" varchar(1000) not null, "root" varchar(1000),
                        "key" varchar(1000), "initext" blob sub_type text, "user" integer))",
                     R"(create generator "gen_pelates_id")",
                 })
                connection->execute(QString::fromUtf8(ddl));
            definitions.commit();
        }
        db::Transaction rows(*connection);
        sql(R"(insert into "sxeseis" values (1, 'Πελάτης'))");
        sql(R"(insert into "sxeseis" values (2, 'Προμηθευτής'))");
        sql(R"(insert into "doy" ("Aa", "kvdikos", "Titlos", "Eidos") values (1, 1101, 'Α ΑΘΗΝΩΝ', 1))");
        sql(R"(insert into "doy" ("Aa", "kvdikos", "Titlos", "Eidos") values (2, 1102, 'Β ΑΘΗΝΩΝ', 2))");
        sql(R"(insert into "doy" ("Aa", "kvdikos", "Titlos", "Eidos") values (3, 1103, 'ΑΙΓΑΛΕΩ', null))");
        rows.commit();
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

    ScratchDatabase database;
    // Made at construction, so datasets that are members of derived fixtures can use it.
    std::unique_ptr<db::Connection> connection{database.connect()};
    QStringList errorsSeen;
};

}  // namespace velka::test
