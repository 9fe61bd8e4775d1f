/*
 * Provides the database file the dataset tests work on by copying a prepared template instead of
 * running the definitions for each copy. copyDatasetTestDatabase asks templatePath for the
 * template, which is either found in the cache directory or built there, with fill creating the
 * tables and then the rows. The file name carries a hash of the definition and row texts, so
 * editing either leads to a new template.
 */
#include "tests/db/dataset_fixture.h"

#include <QCryptographicHash>
#include <QFile>

namespace velka::test {

namespace {

const char* const kDefinitions[] = {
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
};

const char* const kRows[] = {
    R"(insert into "sxeseis" values (1, 'Πελάτης'))",
    R"(insert into "sxeseis" values (2, 'Προμηθευτής'))",
    R"(insert into "doy" ("Aa", "kvdikos", "Titlos", "Eidos") values (1, 1101, 'Α ΑΘΗΝΩΝ', 1))",
    R"(insert into "doy" ("Aa", "kvdikos", "Titlos", "Eidos") values (2, 1102, 'Β ΑΘΗΝΩΝ', 2))",
    R"(insert into "doy" ("Aa", "kvdikos", "Titlos", "Eidos") values (3, 1103, 'ΑΙΓΑΛΕΩ', null))",
};

void fill(db::Connection& connection) {
    db::Transaction definitions(connection);
    for (const char* ddl : kDefinitions) connection.execute(QString::fromUtf8(ddl));
    // Firebird carries out table definitions at commit, so the rows need a second transaction that
    // starts after it.
    definitions.commit();
    db::Transaction rows(connection);
    for (const char* row : kRows) connection.execute(QString::fromUtf8(row));
    rows.commit();
}

// The template for the current definitions, made under a unique name and renamed into place
// so that parallel test processes never see half a file.
QString templatePath() {
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (const char* text : kDefinitions) hash.addData(QByteArrayView(text));
    for (const char* text : kRows) hash.addData(QByteArrayView(text));
    const QString cache = QStringLiteral(VELKA_TEST_CACHE_DIR);
    const QString path =
        cache + QStringLiteral("/datasets-template-%1.fdb").arg(QString::fromLatin1(hash.result().toHex().left(16)));
    if (QFile::exists(path)) return path;
    // Lies inside the cache directory so that the rename stays on one file system; whatever is
    // left in it is removed when the function returns.
    QTemporaryDir work(cache + QStringLiteral("/datasets-template-XXXXXX"));
    const QString fresh = work.filePath(QStringLiteral("fresh.fdb"));
    {
        db::Connection::createDatabase(embeddedParams(fresh));
        db::Connection connection(embeddedParams(fresh));
        connection.open();
        fill(connection);
        // The file must be complete and released by the engine before it is renamed.
        connection.close();
    }
    QFile::rename(fresh, path);  // fails harmlessly when another process was first
    return path;
}

}  // namespace

void copyDatasetTestDatabase(const QString& path) {
    // QFile::copy does not overwrite, so a file already at the path also ends here.
    if (!QFile::copy(templatePath(), path)) {
        ADD_FAILURE() << "cannot copy the dataset tests' database to " << path.toStdString();
        return;
    }
    // The copy takes over the template's permissions, so write access for the owner is set
    // explicitly.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

}  // namespace velka::test
