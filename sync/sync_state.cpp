/*
 * Keeps the stamps as text in one ini section, and turns clock times into stamps and stamps back
 * into starting points. The getters and setters go through read and write, which decide on
 * defaults, read-only mode and the lock. customerStamp and orderStamp format a time; readBackFrom
 * has the POS server itself interpret a stamp and step back from it.
 */
#include "sync/sync_state.h"

#include "db/database_error.h"
#include "sync/state_file_lock.h"
#include "util/errors.h"
#include "util/ini_file.h"

#include <QFile>

namespace velka::sync {

using namespace Qt::Literals::StringLiterals;

namespace {

const QString kStampSection = u"General"_s;

QString twoDigits(int n) { return QString::number(n).rightJustified(2, u'0'); }

}  // namespace

QString SyncState::file() const { return cur_ + u"velka_sync.ini"_s; }

// Every write reads the file again under its lock and changes one key, so processes sharing
// the folder (one stamping its orders, another its products) keep each other's stamps.
QString SyncState::read(const QString& key, const QString& defaultValue) const {
    const std::optional<QString> stored = loadIniFile(file()).value(kStampSection, key);
    // An empty value counts as missing. This first look takes no lock, which is needed only to
    // write a default.
    if (stored && !stored->isEmpty()) return *stored;
    // Comes before the lock, so a dry run creates no lock file either.
    if (writes_ == Writes::readOnly) return defaultValue;
    const StateFileLock lock(file());
    return IniReadWrite(file(), kStampSection, key, defaultValue, SettingMode::restore);
}
void SyncState::write(const QString& key, const QString& stamp) const {
    if (writes_ == Writes::readOnly) return;
    const StateFileLock lock(file());
    IniReadWrite(file(), kStampSection, key, stamp, SettingMode::save);
}

QString SyncState::lastCustomers() const { return read(u"lastupdate_cust"_s, u"1/1/2013"_s); }
QString SyncState::lastOrders() const { return read(u"lastupdate_doc"_s, u"1/1/201"_s); }
QString SyncState::lastProducts() const { return read(u"lastupdate"_s, u"1/1/2013"_s); }

void SyncState::setLastCustomers(const QString& stamp) const { write(u"lastupdate_cust"_s, stamp); }
void SyncState::setLastOrders(const QString& stamp) const { write(u"lastupdate_doc"_s, stamp); }
void SyncState::setLastProducts(const QString& stamp) const { write(u"lastupdate"_s, stamp); }

bool SyncState::reset() const {
    // Locked before the existence check, so no other process writes a stamp between the check and
    // the removal.
    const StateFileLock lock(file());
    QFile f(file());
    if (!f.exists()) return false;
    if (!f.remove())
        throw FileError(
            u"Cannot delete %1: %2. Check the permissions of the file and its folder."_s.arg(file(), f.errorString()));
    return true;
}

// 5 March 2024 gives "3/5/24", and the year 2005 gives "05".
QString customerStamp(const QDateTime& when) {
    const QDate d = when.date();
    const QChar sep = u'/';
    return QString::number(d.month()) + sep + QString::number(d.day()) + sep + twoDigits(d.year() % 100);
}

QString orderStamp(const QDateTime& when) {
    const QTime t = when.time();
    const QChar sep = u':';
    return customerStamp(when) + u' ' + twoDigits(t.hour()) + sep + twoDigits(t.minute()) + sep + twoDigits(t.second());
}

QDateTime posServerClock(pos::PosDatabase& pos) { return pos.serverClock(); }

QString readBackFrom(pos::PosDatabase& pos, const QString& stamp, int windowMinutes, const SyncState& state,
                     const QString& key, Dates dates) {
    QDateTime from;
    try {
        // The server does the date arithmetic: "3/5/24 00:10:00" less 30 minutes gives "3/4/2024
        // 23:40:00", or "3/4/2024" without the time.
        from = pos.stampPlusMinutes(stamp, -windowMinutes);
    } catch (const db::DatabaseError& e) {
        // A lost connection says nothing about the stamp, so it must not end in advice to correct
        // it.
        if (e.connectionLost()) throw;
        throw ConvertError(
            u"The stamp '%1' of \"%2\" in %3 is not a date the POS database reads: correct it "
            "(month/day/year) or run \"Reset sync\" to read from the beginning. (%4)"_s.arg(stamp, key, state.file(),
                                                                                            e.message()));
    }
    const QDate d = from.date();
    // The year is written in full, padded to four digits, so the century the server chose is not
    // left to a second reading.
    QString text = u"%1/%2/%3"_s.arg(d.month()).arg(d.day()).arg(d.year(), 4, 10, QChar(u'0'));
    if (dates == Dates::withTime) text += u' ' + from.time().toString(u"HH:mm:ss"_s);
    return text;
}

}  // namespace velka::sync
