// Everything a database holds that a run could change, as one text: the rows of every user
// table (sorted) and, unless left out, the value of every generator (which a rolled-back
// transaction does not take back). Two equal snapshots mean nothing was written in between.
#pragma once

#include "db/connection.h"

#include <QByteArray>
#include <QStringList>

namespace velka::test {

enum class Generators { included, leftOut };

inline QString databaseSnapshot(db::Connection& connection, Generators generators = Generators::included) {
    QStringList tables;
    {
        std::unique_ptr<db::Cursor> names = connection.openCursor(
            QStringLiteral("select trim(rdb$relation_name) from rdb$relations where coalesce(rdb$system_flag, 0) = 0 "
                           "and rdb$view_blr is null order by 1"));
        while (names->fetch()) tables << names->value(0).toString();
    }
    QString text;
    for (const QString& table : tables) {
        QStringList rows;
        std::unique_ptr<db::Cursor> cursor = connection.openCursor(QStringLiteral("select * from \"%1\"").arg(table));
        while (cursor->fetch()) {
            QStringList values;
            for (int i = 0; i < int(cursor->columns().size()); ++i) {
                const QVariant value = cursor->value(i);
                if (value.metaType() == QMetaType::fromType<db::BlobRef>())
                    values << QString::fromLatin1(connection.readBlob(value.value<db::BlobRef>()).toHex());
                else
                    values << (value.isNull() ? QStringLiteral("<null>") : value.toString());
            }
            rows << values.join(u'|');
        }
        rows.sort();
        text += table + QStringLiteral(":\n") + rows.join(u'\n') + u'\n';
    }
    if (generators == Generators::leftOut) return text;
    std::unique_ptr<db::Cursor> generatorNames = connection.openCursor(
        QStringLiteral("select trim(rdb$generator_name) from rdb$generators where coalesce(rdb$system_flag, 0) = 0 "
                       "order by 1"));
    QStringList names;
    while (generatorNames->fetch()) names << generatorNames->value(0).toString();
    for (const QString& name : names)
        text +=
            name + u'=' +
            connection.queryValue(QStringLiteral("select gen_id(\"%1\", 0) from rdb$database").arg(name)).toString() +
            u'\n';
    return text;
}

}  // namespace velka::test
