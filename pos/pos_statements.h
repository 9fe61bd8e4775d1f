// Every statement the connector sends to the POS database. The POS database is only read.
// Values travel as parameters; a sync stamp is passed as text and the server reads it as a
// date the way it reads a quoted literal (month/day/year).
#pragma once

#include <QString>

namespace velka::pos::statements {

// Customers registered on or after the stamp date (parameter: "lastupdate_cust").
inline const QString customersSince =
    QStringLiteral(" select * from CUSTOMERS where ID>-1 and REGISTERDATE >= cast(? as varchar(40))");
// One customer by ID (a held row tried again).
inline const QString customerById = QStringLiteral("select * from CUSTOMERS where ID=?");
// Phones of one customer (parameter: CUSTOMERS.ID).
inline const QString phonesOfCustomer = QStringLiteral("select * from phones where customer=?");
// The region of a customer (parameter: CUSTOMERS.REGION).
inline const QString regionById = QStringLiteral("select * from regions where regions.id=?");
// Orders placed on or after the stamp (parameter: "lastupdate_doc").
inline const QString ordersSince = QStringLiteral(" select * from orders where orderdate >= cast(? as varchar(40))");
// Orders without a date, which no stamp brings back: held until the date is filled in.
inline const QString ordersWithoutDate = QStringLiteral("select * from orders where orderdate is null");
// One order by ID (a held row tried again).
inline const QString orderById = QStringLiteral("select * from orders where ID=?");
// Details of one order (parameter: ORDERS.ID), in the order they were entered: the positions of
// the document's lines follow it, whatever order the engine would fetch them in (a backup and
// restore of the POS reorders the rows on disk).
inline const QString detailsOfOrder = QStringLiteral("select * from ORDERDETAILS where ORDERID= ? order by ID");
// Included ingredients of one order detail (parameter: ORDERDETAILS.ID), by ID as the details.
inline const QString includedOfDetail = QStringLiteral("select * from included where orderdetail=? order by ID");

// What an order holds, as one text per order: its header, and an order-independent sum of a
// hash of every detail and every included row with their counts. Two reads of an order give the
// same text exactly when nothing the import takes from it changed, so an order whose text is
// the one kept when it was imported needs no rewrite, whatever happened to its ERP document.
// Columns: ID, ORDERDATE, FINGERPRINT.
inline const QString orderFingerprintSelect = QStringLiteral(
    "select o.ID, o.ORDERDATE, "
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
    "as FINGERPRINT from ORDERS o ");
// The orders dated on or after a moment (parameter: a timestamp), oldest first.
inline const QString orderFingerprintsSince =
    orderFingerprintSelect + QStringLiteral("where o.ORDERDATE >= ? order by o.ORDERDATE, o.ID");
// One order (parameter: ORDERS.ID).
inline const QString orderFingerprintById = orderFingerprintSelect + QStringLiteral("where o.ID = ?");
// The whole catalogue.
inline const QString allKinds = QStringLiteral(" select * from kinds");
inline const QString categoryById = QStringLiteral("select * from CATEGORIES where ID=?");
inline const QString allIngredients = QStringLiteral(" select * from ingredients");
inline const QString allIncludedPrefixes = QStringLiteral(" select * from INCLUDEDPREFIXES");

}  // namespace velka::pos::statements
