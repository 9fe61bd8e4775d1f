// The read queries of the POS side, one object per query of the main window, over the POS
// connection. Each declares the columns it relies on (checked when it runs) and whether its
// row count is known before reading; `comquery` declares none and serves phones, regions and
// included rows in turn.
#pragma once

#include "db/read_query.h"

namespace velka::pos {

struct PosQueries {
    explicit PosQueries(db::Connection& posDatabase);

    db::ReadQuery customers;
    db::ReadQuery orders;
    db::ReadQuery orderslines;
    db::ReadQuery products;
    db::ReadQuery categoryproducts;
    db::ReadQuery addons;
    db::ReadQuery addons2;
    db::ReadQuery comquery;
};

}  // namespace velka::pos
