// Every statement the connector sends to the POS database. The POS database is only read.
// Values travel as parameters; a sync stamp is passed as text and the server reads it as a
// date the way it reads a quoted literal (month/day/year).
#pragma once

#include "db/value.h"

#include <QString>

namespace velka::pos::statements {

// Customers registered on or after the stamp date (parameter: "lastupdate_cust").
inline const QString customersSince =
    QStringLiteral(" select * from CUSTOMERS where ID>-1 and REGISTERDATE >= cast(? as varchar(40))");
// One customer by ID (a held row tried again).
inline const QString customerById = QStringLiteral("select * from CUSTOMERS where ID=?");
// Phones of one customer (parameter: CUSTOMERS.ID).
inline const QString phonesOfCustomer = QStringLiteral("select * from phones where customer=?");
// Customers read together: the statements take `count` IDs (a NULL one names none).
// The customers of `count` IDs, each with the name of its region (REGION_NAME, as regionById
// reads it), in the order of a last parameter: the IDs as text, each between commas (",7,3,").
inline QString customersByIds(int count) {
    return QStringLiteral(
               "select c.*, (select first 1 r.NAME from regions r where r.ID = c.REGION) as REGION_NAME "
               "from CUSTOMERS c where c.ID in (") +
           db::parameterMarkers(count) +
           QStringLiteral(") order by position(',' || c.ID || ',' in cast(? as varchar(8000)))");
}
// The phones of `count` customers, by customer, each customer's in the order phonesOfCustomer
// gives them (the order the rows are stored in).
inline QString phonesOfCustomers(int count) {
    return QStringLiteral("select * from phones where customer in (") + db::parameterMarkers(count) +
           QStringLiteral(") order by customer, rdb$db_key");
}
// The region of a customer (parameter: CUSTOMERS.REGION).
inline const QString regionById = QStringLiteral("select * from regions where regions.id=?");
// What an order holds, as one text per order: its header, and an order-independent sum of a
// hash of every detail and every included row with their counts. Two reads of an order give the
// same text exactly when nothing the import takes from it changed, so an order whose text is
// the one kept when it was imported needs no rewrite, whatever happened to its ERP document.
// The column FINGERPRINT of the order `o`.
inline const QString orderFingerprintColumn = QStringLiteral(
    "hash(coalesce(cast(o.CUSTOMER as varchar(20)), '') || '|' || coalesce(cast(o.ORDERDATE as varchar(40)), '') || "
    "'|' || "
    "coalesce(o.COMMENTS, '')) "
    "|| '/' || (select count(*) || ':' || coalesce(sum(mod(hash(d.ID || '|' || d.KIND || '|' || "
    "coalesce(cast(d.QTY as varchar(40)), '') || '|' || coalesce(cast(d.PRICE as varchar(40)), '') || '|' || "
    "coalesce(cast(d.VAT as varchar(40)), '')), 1000000007)), 0) from ORDERDETAILS d where d.ORDERID = o.ID) "
    "|| '/' || (select count(*) || ':' || coalesce(sum(mod(hash(i.ID || '|' || d.ID || '|' || i.INGREDIENT || "
    "'|' || coalesce(i.DETAILS, '') || '|' || coalesce(cast(i.QTY as varchar(40)), '') || '|' || "
    "coalesce(cast(i.PRICE as varchar(40)), '')), 1000000007)), 0) "
    "from ORDERDETAILS d join INCLUDED i on i.ORDERDETAIL = d.ID where d.ORDERID = o.ID) "
    "as FINGERPRINT ");
// Columns: ID, ORDERDATE, FINGERPRINT.
inline const QString orderFingerprintSelect =
    QStringLiteral("select o.ID, o.ORDERDATE, ") + orderFingerprintColumn + QStringLiteral("from ORDERS o ");
// Orders placed on or after the stamp (parameter: "lastupdate_doc"); each with its fingerprint
// (FINGERPRINT, read with the order's row and so before its details).
inline const QString ordersSince = QStringLiteral(" select o.*, ") + orderFingerprintColumn +
                                   QStringLiteral("from orders o where o.orderdate >= cast(? as varchar(40))");
// Orders without a date, which no stamp brings back: held until the date is filled in.
inline const QString ordersWithoutDate =
    QStringLiteral("select o.*, ") + orderFingerprintColumn + QStringLiteral("from orders o where o.orderdate is null");
// One order by ID (a held row tried again).
inline const QString orderById =
    QStringLiteral("select o.*, ") + orderFingerprintColumn + QStringLiteral("from orders o where o.ID=?");
// Details of one order (parameter: ORDERS.ID), in the order they were entered: the positions of
// the document's lines follow it, whatever order the engine would fetch them in (a backup and
// restore of the POS reorders the rows on disk).
inline const QString detailsOfOrder = QStringLiteral("select * from ORDERDETAILS where ORDERID= ? order by ID");
// The details of one order (parameter: ORDERS.ID) by ID, each with its included ingredients by
// their ID (a row per included row, one with the INCLUDED_ columns empty for a detail without
// any): the order in one read. The outer join makes the engine start from the order's details
// (by their ORDERID) and reach the included rows by their ORDERDETAIL.
inline const QString detailsWithIncludedOfOrder = QStringLiteral(
    "select d.*, i.ID as INCLUDED_ID, i.INGREDIENT as INCLUDED_INGREDIENT, i.DETAILS as INCLUDED_DETAILS, "
    "i.QTY as INCLUDED_QTY, i.PRICE as INCLUDED_PRICE from ORDERDETAILS d left join INCLUDED i on "
    "i.ORDERDETAIL = d.ID where d.ORDERID = ? order by d.ID, i.ID");
// The same rows for `count` orders at once (a parameter per ORDERS.ID; a NULL one names no
// order), by order, then as above.
inline QString detailsWithIncludedOfOrders(int count) {
    return QStringLiteral(
               "select d.*, i.ID as INCLUDED_ID, i.INGREDIENT as INCLUDED_INGREDIENT, i.DETAILS as INCLUDED_DETAILS, "
               "i.QTY as INCLUDED_QTY, i.PRICE as INCLUDED_PRICE from ORDERDETAILS d left join INCLUDED i on "
               "i.ORDERDETAIL = d.ID where d.ORDERID in (") +
           db::parameterMarkers(count) + QStringLiteral(") order by d.ORDERID, d.ID, i.ID");
}

// The orders dated on or after a moment (parameter: a timestamp), oldest first.
inline const QString orderFingerprintsSince =
    orderFingerprintSelect + QStringLiteral("where o.ORDERDATE >= ? order by o.ORDERDATE, o.ID");
// The whole catalogue.
inline const QString allKinds = QStringLiteral(" select * from kinds");
inline const QString categoryById = QStringLiteral("select * from CATEGORIES where ID=?");
inline const QString allIngredients = QStringLiteral(" select * from ingredients");
inline const QString allIncludedPrefixes = QStringLiteral(" select * from INCLUDEDPREFIXES");

// --- What `verify` reads ---------------------------------------------------------------------
// The orders of a range of days and every order without a date, their details and their
// included rows, each in one set-based read in a fixed order (by ID), so that lines get the
// positions an import reading them by ID gives. The range parameters are the first moment of
// the first day and the first moment after the last day (ORDERDATE >= ? and ORDERDATE < ?); an
// order whose ORDERDATE is NULL is always read.
// ID, CUSTOMER, ORDERDATE, COMMENTS of the orders of the range and of the undated ones, by ID.
inline const QString verifiedOrders = QStringLiteral(
    "select o.ID, o.CUSTOMER, o.ORDERDATE, o.COMMENTS from ORDERS o "
    "where (o.ORDERDATE >= ? and o.ORDERDATE < ?) or o.ORDERDATE is null order by o.ID");
// The details of those orders: ID, ORDERID, KIND, QTY, PRICE, VAT, by order and ID.
inline const QString verifiedDetails = QStringLiteral(
    "select d.ID, d.ORDERID, d.KIND, d.QTY, d.PRICE, d.VAT from ORDERS o join ORDERDETAILS d on d.ORDERID = o.ID "
    "where (o.ORDERDATE >= ? and o.ORDERDATE < ?) or o.ORDERDATE is null order by d.ORDERID, d.ID");
// Their included rows: ID, ORDERID of the detail, ORDERDETAIL, INGREDIENT, DETAILS, QTY, PRICE, by
// order, detail and ID.
inline const QString verifiedIncluded = QStringLiteral(
    "select i.ID, d.ORDERID, i.ORDERDETAIL, i.INGREDIENT, i.DETAILS, i.QTY, i.PRICE from ORDERS o "
    "join ORDERDETAILS d on d.ORDERID = o.ID join INCLUDED i on i.ORDERDETAIL = d.ID "
    "where (o.ORDERDATE >= ? and o.ORDERDATE < ?) or o.ORDERDATE is null order by d.ORDERID, i.ORDERDETAIL, i.ID");
// Whether an order exists, and its date (parameter: ORDERS.ID), for an ERP document none of
// the orders read names.
inline const QString orderDateById = QStringLiteral("select ORDERDATE from ORDERS where ID = ?");

// --- The server and the installation checks ------------------------------------------------
// The server's wall clock: from Firebird 4 on CURRENT_TIMESTAMP carries a time zone; the cast
// gives the wall clock of the session's zone, the clock the POS rows are dated by, on every
// version from 2.5.
inline const QString serverTimestamp = QStringLiteral("select cast(current_timestamp as timestamp) from rdb$database");
// A stamp read back as the server reads it, moved by whole minutes (parameters: the minutes, the
// stamp as text).
inline const QString stampPlusMinutes = QStringLiteral(
    "select dateadd(cast(? as integer) minute to cast(cast(? as varchar(40)) as timestamp)) "
    "from rdb$database");
// The first names of the customers, products and ingredients, where Greek texts would show.
inline const QString sampleCustomerNames = QStringLiteral("select first 500 NAME from CUSTOMERS");
inline const QString sampleKindNames = QStringLiteral("select first 500 NAME from KINDS");
inline const QString sampleIngredientNames = QStringLiteral("select first 500 NAME from INGREDIENTS");

}  // namespace velka::pos::statements
