// Sample data for a POS database of any size: customers with phones and regions, orders with
// their details and included ingredients, products, ingredients, included prefixes and
// categories. The data carries what real POS data carries and the imports must survive:
// Greek with accents, diaeresis and final sigma, names of one to several words, fixed and
// mobile phones, tax offices spelled with and without accents, categories differing only by
// case or accents, apostrophes, and NULL in columns that allow it.
//
// Deterministic: the same options (seed included) on the same schema give the same rows.
#pragma once

#include <QDate>
#include <QtGlobal>

#include "db/connection.h"

namespace velka::tools {

struct PosDataOptions {
    int customers = 100;
    int orders = 300;
    int detailsPerOrder = 3;  // on average: an order has 0 to twice as many details
    int products = 60;
    int ingredients = 30;
    int includedPrefixes = 8;
    int categories = 12;
    int regions = 12;          // customers also name a few regions that do not exist
    int includedPercent = 30;  // details with included rows (one to three each)
    // Chance, in percent, that a column allowing NULL holds NULL. Above 0, each such column
    // is also NULL in at least one row of its table when the table has enough rows.
    int nullPercent = 5;
    quint32 seed = 1;
    QDate firstOrderDate = QDate(2025, 3, 1);
    int orderDays = 30;  // ORDERDATE runs over this many days from firstOrderDate;
                         // REGISTERDATE over as many days before and after it
};

struct PosDataSummary {
    int customers = 0;
    int phones = 0;
    int regions = 0;
    int orders = 0;
    int orderDetails = 0;
    int included = 0;
    int products = 0;
    int ingredients = 0;
    int includedPrefixes = 0;
    int categories = 0;
};

// Inserts the rows into the POS tables of `connection` (created by schema::createPosDatabase
// or alike) in one transaction. IDs run from 1 in every table, so the tables should be empty.
// Orders refer to existing customers, details to existing products (KINDS), included rows to
// existing ingredients.
// Requires: the connection is open and has no transaction of the caller.
// Raises velka::Error for options that cannot be met (orders without customers, details
// without products or categories, negative counts) and db::DatabaseError when an insert
// fails; nothing is committed then.
PosDataSummary generatePosData(db::Connection& connection, const PosDataOptions& options);
// The same into the POS database `params` names, which it opens and closes again.
PosDataSummary generatePosData(const db::ConnectionParams& params, const PosDataOptions& options);

}  // namespace velka::tools
