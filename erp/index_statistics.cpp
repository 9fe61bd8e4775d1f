// Start-up step 21: the index statistics of the ERP database, refreshed once a week.
#include "erp/index_statistics.h"

#include "util/date_format.h"
#include "util/errors.h"
#include "util/ini_file.h"

namespace velka::erp {

// The larger units sit in the higher bits, so comparing two stamps as numbers compares their
// times. Seconds are halved: 31 is stored as 15, which stands for 30.
std::uint32_t fatStamp(const QDateTime& moment) {
    const QDate d = moment.date();
    const QTime t = moment.time();
    return (std::uint32_t(d.year() - 1980) << 25) | (std::uint32_t(d.month()) << 21) | (std::uint32_t(d.day()) << 16) |
           (std::uint32_t(t.hour()) << 11) | (std::uint32_t(t.minute()) << 5) | std::uint32_t(t.second() / 2);
}

namespace {

// Negative values down to INT32_MIN are accepted, as a stamp written as a signed number can have
// them; being below every fatStamp, they make the refresh due. Empty text raises ConvertError.
qint64 storedStamp(const QString& text) {
    bool ok = false;
    const qint64 stamp = text.toLongLong(&ok);
    if (!ok || stamp < INT32_MIN || stamp > UINT32_MAX)
        throw ConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return stamp;
}

const QString kRefreshBlock = QStringLiteral(
    "EXECUTE BLOCK AS\n"
    "DECLARE INDEX_NAME VARCHAR(31);\n"
    "BEGIN\n"
    "FOR SELECT RDB$INDEX_NAME FROM RDB$INDICES\n"
    "INTO :INDEX_NAME DO\n"
    "EXECUTE STATEMENT 'SET STATISTICS INDEX \"' || :INDEX_NAME || '\";';\n"
    "END");

}  // namespace

void IndexStatistics::refreshWhenDue() {
    // Today's stamp (at midnight): the first start records the day, and the refresh waits
    // for a start on a later day.
    const QDateTime now = state_.context.now();
    const QDateTime today(now.date(), QTime(0, 0));
    const QString personal = state_.personalIni();
    const QString key = QStringLiteral("stats_lastday");
    const qint64 stored = storedStamp(
        IniReadWrite(personal, QStringLiteral("General"), key, QString::number(fatStamp(today)), SettingMode::restore));
    // A stamp equal to today's also waits: after a refresh on 2 March the stored day is 9 March,
    // and the first start from 10 March on refreshes again.
    if (stored >= qint64(fatStamp(today))) return;

    connection_.execute(kRefreshBlock);
    // Saved only after the block has run, so a refresh that raises is tried again at the next
    // start.
    IniReadWrite(personal, QStringLiteral("General"), key, QString::number(fatStamp(today.addSecs(168 * 3600))),
                 SettingMode::save);
    state_.diskLog.write(state_.settings.rememberedUser + QStringLiteral("|Recalculate indices statistics|") +
                         formatDateTime(QStringLiteral("m/d"), now) + QStringLiteral("|1784"));
}

}  // namespace velka::erp
