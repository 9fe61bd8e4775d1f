/*
 * Merges three cursors (orders, details, included rows) in one forward pass, holding one order in
 * memory at a time. The constructor opens them on the same range, and each next() takes one order
 * and the rows that belong to it. This relies on ascending IDs: orders by ID, details by order and
 * detail, included rows by order and detail.
 */
#include "pos/pos_order_reader.h"

#include "pos/pos_statements.h"

#include <QDateTime>

namespace velka::pos {

namespace {

QDateTime startOf(const QDate& day) { return QDateTime(day, QTime(0, 0)); }

// A row that arrived while the reads ran side by side may name an order the order read did not
// see: it is passed over.
qint64 idOf(const db::Cursor& cursor, int column) { return cursor.value(column).toLongLong(); }

}  // namespace

PosOrderReader::PosOrderReader(PosDatabase& pos, const QDate& from, const QDate& to) {
    // The end is the midnight after the last day: 1 to 3 March gives 1 March 0:00 to 4 March 0:00,
    // so the whole of 3 March lies before it.
    const db::Params range{startOf(from), startOf(to.addDays(1))};
    db::Connection& connection = pos.connection_;
    orders_ = connection.openCursor(statements::verifiedOrders, range);
    details_ = connection.openCursor(statements::verifiedDetails, range);
    included_ = connection.openCursor(statements::verifiedIncluded, range);
    // Details and included rows are read one row ahead: while the flag is true, the cursor stands
    // on a row not yet used. Orders are fetched in next() instead.
    detailsLeft_ = details_->fetch();
    includedLeft_ = included_->fetch();
}

PosOrderReader::~PosOrderReader() = default;

bool PosOrderReader::next(PosOrderRow& order) {
    if (!orders_->fetch()) return false;
    // Clears what the caller's object still holds from the order before, above all its details.
    order = PosOrderRow{};
    order.id = idOf(*orders_, 0);
    order.customer = orders_->value(1);
    order.date = orders_->value(2);
    order.comments = orders_->value(3).toString();

    while (detailsLeft_ && idOf(*details_, 1) < order.id) detailsLeft_ = details_->fetch();
    while (includedLeft_ && idOf(*included_, 1) < order.id) includedLeft_ = included_->fetch();
    // Rows of lower order IDs have been passed over by now. With details of orders 5, 5 and 8,
    // order 7 skips both 5s, gets no details and leaves the 8 waiting.
    for (; detailsLeft_ && idOf(*details_, 1) == order.id; detailsLeft_ = details_->fetch()) {
        PosDetailRow detail{details_->value(0),
                            details_->value(2),
                            details_->value(3).toDouble(),
                            details_->value(4).toDouble(),
                            details_->value(5).toDouble(),
                            {}};
        const qint64 detailId = detail.id.toLongLong();
        // Passes over included rows whose detail was not read; otherwise they would block the rows
        // behind them.
        while (includedLeft_ && idOf(*included_, 1) == order.id && idOf(*included_, 2) < detailId)
            includedLeft_ = included_->fetch();
        // Columns 1 and 2 are the order's and the detail's ID. The row that ends the loop stays
        // current for the next detail or order.
        for (; includedLeft_ && idOf(*included_, 1) == order.id && idOf(*included_, 2) == detailId;
             includedLeft_ = included_->fetch())
            detail.included.push_back(PosIncludedRow{included_->value(0), included_->value(3),
                                                     included_->value(4).toString(), included_->value(5).toDouble(),
                                                     included_->value(6).toDouble()});
        order.details.push_back(std::move(detail));
    }
    return true;
}

}  // namespace velka::pos
