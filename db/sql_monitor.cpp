/*
 * Turns each statement into one line of text and writes it out before the statement runs.
 * traceText() builds the text from the SQL and its parameters, hiding some values on the way, and
 * TraceFileMonitor puts the time in front and sends the line to its file or to stderr. A failed
 * write ends here and never reaches the caller.
 */
#include "db/sql_monitor.h"

#include "db/value_convert.h"
#include "util/errors.h"

#include <unistd.h>
#include <QRegularExpression>
#include <QTime>

namespace velka::db {

namespace {

// Blobs and byte arrays appear only as a marker or a length, so tracing never reads a blob.
// Doubles get 17 significant digits, enough to tell any two apart: 0.1 prints as
// 0.10000000000000001.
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

// A statement whose values may hold a password.
bool touchesPassword(const QString& sql) {
    static const QRegularExpression secretColumn(QStringLiteral("xrhstes|passw|pwd"),
                                                 QRegularExpression::CaseInsensitiveOption);
    return secretColumn.match(sql).hasMatch();
}

// "... PASSWORD 'secret'" (CREATE or ALTER USER) with the quoted text masked.
QString maskQuotedPasswords(QString sql) {
    // A doubled quote counts as part of the text, so PASSWORD 'it''s' becomes PASSWORD '***' with
    // no tail left over. Group 1 keeps the keyword and its spacing.
    static const QRegularExpression quoted(QStringLiteral("(\\bpassword\\s*)'(?:[^']|'')*'"),
                                           QRegularExpression::CaseInsensitiveOption);
    return sql.replace(quoted, QStringLiteral("\\1'***'"));
}

}  // namespace

QString traceText(const QString& sql, const Params& params) {
    QString text = maskQuotedPasswords(sql);
    if (!params.isEmpty()) {
        // Values are not matched to columns, so one hit hides them all: "update t set pwd = ?
        // where id = ?" ends in [***, ***].
        const bool hidden = touchesPassword(sql);
        QStringList values;
        for (const QVariant& v : params) values << (hidden ? QStringLiteral("***") : paramText(v));
        text += QStringLiteral(" [") + values.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    return text;
}

TraceFileMonitor::TraceFileMonitor(const QString& path) {
    if (!path.isEmpty())
        file_ = PrivateFile::openForAppend(path, QStringLiteral("Cannot open the SQL trace file \"%1\": %2"));
}

void TraceFileMonitor::statement(const QString& sql, const Params& params) {
    const QByteArray line = (QTime::currentTime().toString(QStringLiteral("hh:mm:ss.zzz")) + QLatin1Char(' ') +
                             traceText(sql, params) + QLatin1Char('\n'))
                                .toUtf8();
    if (file_.isOpen()) {
        try {
            file_.append(line, AppendDurability::process);
        } catch (const FileError& e) {
            // A full disk must not stop the statements the trace watches; say so once.
            if (!writeFailed_) qWarning("velka: %s", e.what());
            writeFailed_ = true;
        }
    } else if (::write(STDERR_FILENO, line.constData(), size_t(line.size())) < 0) {
        // A trace that cannot reach the terminal is lost; the statement still runs.
    }
}

}  // namespace velka::db
