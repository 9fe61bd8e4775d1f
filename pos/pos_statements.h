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
// Details of one order (parameter: ORDERS.ID).
inline const QString detailsOfOrder = QStringLiteral("select * from ORDERDETAILS where ORDERID= ?");
// Included ingredients of one order detail (parameter: ORDERDETAILS.ID).
inline const QString includedOfDetail = QStringLiteral("select * from included where orderdetail=?");
// The whole catalogue.
inline const QString allKinds = QStringLiteral(" select * from kinds");
inline const QString categoryById = QStringLiteral("select * from CATEGORIES where ID=?");
inline const QString allIngredients = QStringLiteral(" select * from ingredients");
inline const QString allIncludedPrefixes = QStringLiteral(" select * from INCLUDEDPREFIXES");

}  // namespace velka::pos::statements
