// The hooks that the datasets of every domain wire: record numbers from the generators, the
// before-post stamp with its clock, and number fields that take their text as typed.
//
// RecordHooks draws record numbers on the ERP connection; it must outlive every dataset it is
// wired to. The hooks raise what their datasets raise (db::DatabaseError,
// ConvertError); a failing hook stops the operation it runs in.
#pragma once

#include "db/connection.h"
#include "db/dataset.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <functional>
#include <initializer_list>

namespace velka::erp {

class RecordHooks {
public:
    explicit RecordHooks(db::Connection& connection);
    RecordHooks(const RecordHooks&) = delete;
    RecordHooks& operator=(const RecordHooks&) = delete;

    // The clock of the before-post stamp; tests pin it.
    void setClock(std::function<QDateTime()> clock) { clock_ = std::move(clock); }

    // A new row of `dataset` gets its `Aa` from the generator "gen_<dataset name>_id".
    void numberNewRows(db::Dataset& dataset);
    // A post of `dataset` stamps `modified` with the clock's now.
    void stampBeforePost(db::Dataset& dataset);
    // The fields `names` of `dataset` take their text as a number (cleanTextToFloat); a text that
    // is no number raises ConvertError and leaves the field unchanged.
    static void takeNumberText(db::Dataset& dataset, std::initializer_list<const char*> names);
    // The next `count` new rows of `dataset` take their record numbers from one step of its
    // generator, taken now: one statement instead of one per row. Numbers reserved and not used
    // (the rows were not made, or a later reservation replaced this one) are skipped, as the
    // numbers of rows rolled back are.
    void reserveRecordNumbers(db::Dataset& dataset, int count);
    // The same for numbers a statement of the caller took: `last` is what the generator of
    // `dataset` (generatorName) answered to a step of `count`.
    void reserveTakenNumbers(db::Dataset& dataset, qint64 last, int count);
    static QString generatorName(const db::Dataset& dataset);

private:
    // New row: `Aa` := the next value of the generator "gen_<dataset name>_id". Raises
    // DatabaseError when the generator is missing or the database refuses.
    void assignRecordNumber(db::Dataset& dataset);
    // Before post: `modified` := now.
    void stampModified(db::Dataset& dataset);
    static void setNumberText(db::Field& sender, const QString& text);

    // The generator's value `step` numbers on.
    QVariant takeGeneratorStep(const db::Dataset& dataset, int step);

    // Numbers reserved per dataset: `next` up to `last`.
    struct ReservedNumbers {
        qint64 next = 0;
        qint64 last = -1;
    };
    QHash<const db::Dataset*, ReservedNumbers> reserved_;
    db::Connection& connection_;
    std::function<QDateTime()> clock_ = [] { return QDateTime::currentDateTime(); };
};

}  // namespace velka::erp
