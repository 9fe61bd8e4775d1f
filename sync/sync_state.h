// The sync stamps of "velka_sync.ini" [General] in the program folder: when the customer half,
// the order half and the product run last read their rows, by the POS server's clock. A stamp
// is written only when its half ends without error, so a failed run takes the same rows again
// next time. The file keeps its keys and formats, so older copies of the program still read it.
// Each write takes the file's lock and changes its one key in the file as it stands then, so
// processes sharing the folder never undo each other's stamps.
#pragma once

#include "pos/pos_database.h"

#include <QDateTime>
#include <QString>

namespace velka::sync {

class SyncState {
public:
    // readOnly (a dry run): the stamps are read, missing ones as their defaults, and nothing is
    // written, neither a default nor a new stamp.
    enum class Writes { write, readOnly };
    explicit SyncState(QString dataFolder, Writes writes = Writes::write)
        : cur_(std::move(dataFolder)), writes_(writes) {}

    QString file() const;

    // Read with their defaults ("1/1/2013", "1/1/201", "1/1/2013"), written back when missing.
    QString lastCustomers() const;
    QString lastOrders() const;
    QString lastProducts() const;

    void setLastCustomers(const QString& stamp) const;
    void setLastOrders(const QString& stamp) const;
    void setLastProducts(const QString& stamp) const;

    // Deletes the file, so the next runs start again from the defaults. Returns false when
    // there was no file; raises velka::FileError when it exists and cannot be deleted.
    bool reset() const;

private:
    QString read(const QString& key, const QString& defaultValue) const;
    void write(const QString& key, const QString& stamp) const;

    QString cur_;
    Writes writes_ = Writes::write;
};

// "m/d/y": month and day without leading zeros, two-digit year. The separators are always "/"
// and ":" whatever the regional formats say, because the POS database reads the stamp back as
// month/day/year only in that form (a "." would make it read day.month.year).
QString customerStamp(const QDateTime& when);
// "m/d/y HH:nn:ss".
QString orderStamp(const QDateTime& when);

// The POS server's clock now: stamps come from the clock that dates the POS rows, never from
// this machine's. Raises db::DatabaseError.
QDateTime posServerClock(pos::PosDatabase& pos);

// Where a run reads from: the moment `windowMinutes` before `stamp` as the POS server reads the
// stamp, as text the POS statements read back the same way ("m/d/yyyy HH:nn:ss", or "m/d/yyyy"
// with Dates::only). A stamp the server cannot read raises velka::ConvertError naming `key` in
// the stamps file.
enum class Dates { withTime, only };
QString readBackFrom(pos::PosDatabase& pos, const QString& stamp, int windowMinutes, const SyncState& state,
                     const QString& key, Dates dates);

}  // namespace velka::sync
