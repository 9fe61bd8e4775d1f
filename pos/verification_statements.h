// The statements `verify` reads the POS with: the orders of a range of days and every order
// without a date, their details and their included rows, each in one set-based read in a fixed
// order (by ID), so that lines get the positions an import reading them by ID gives. Read only.
//
// The range parameters are the first moment of the first day and the first moment after the
// last day (ORDERDATE >= ? and ORDERDATE < ?); an order whose ORDERDATE is NULL is always read.
#pragma once

#include <QString>

namespace velka::pos::statements {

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

}  // namespace velka::pos::statements
