#include "db/sql_monitor.h"

#include "db/value_convert.h"
#include "util/errors.h"

#include <QTime>
#include <cstdio>

namespace velka::db {

namespace {

QString paramText(const QVariant& value) {
    if (!value.isValid() || value.isNull()) return QStringLiteral("NULL");
    if (value.typeId() == qMetaTypeId<BlobRef>()) return QStringLiteral("<blob>");
    if (value.typeId() == QMetaType::QByteArray) return QStringLiteral("<%1 bytes>").arg(value.toByteArray().size());
    if (value.typeId() == QMetaType::QString) return QLatin1Char('\'') + value.toString() + QLatin1Char('\'');
    if (value.typeId() == QMetaType::Double) return QString::number(value.toDouble(), 'g', 17);
    if (value.typeId() == QMetaType::QDate) return value.toDate().toString(Qt::ISODate);
    if (value.typeId() == QMetaType::QDateTime) return value.toDateTime().toString(Qt::ISODateWithMs);
    return value.toString();
}

}  // namespace

TraceFileMonitor::TraceFileMonitor(const QString& path) {
    const bool ok = path.isEmpty() ? file_.open(stderr, QIODevice::WriteOnly | QIODevice::Unbuffered)
                                   : (file_.setFileName(path), file_.open(QIODevice::WriteOnly | QIODevice::Append));
    if (!ok) throw FileError(QStringLiteral("Cannot open the SQL trace file \"%1\": %2").arg(path, file_.errorString()));
}

void TraceFileMonitor::statement(const QString& sql, const Params& params) {
    QString line = QTime::currentTime().toString(QStringLiteral("hh:mm:ss.zzz")) + QLatin1Char(' ') + sql;
    if (!params.isEmpty()) {
        QStringList values;
        for (const QVariant& v : params) values << paramText(v);
        line += QStringLiteral(" [") + values.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    line += QLatin1Char('\n');
    file_.write(line.toUtf8());
    file_.flush();
}

}  // namespace velka::db
