#include "pos/pos_queries.h"

#include "pos/pos_columns.h"

namespace velka::pos {

using namespace Qt::Literals::StringLiterals;

PosQueries::PosQueries(db::Connection& posDatabase)
    : customers(posDatabase, u"customers"_s, customersColumns()),
      orders(posDatabase, u"orders"_s, ordersColumns()),
      orderslines(posDatabase, u"orderslines"_s, orderdetailsColumns()),
      products(posDatabase, u"products"_s, kindsColumns()),
      categoryproducts(posDatabase, u"categoryproducts"_s, categoriesColumns()),
      addons(posDatabase, u"addons"_s, ingredientsColumns()),
      addons2(posDatabase, u"addons2"_s, includedprefixesColumns()),
      comquery(posDatabase, u"comquery"_s) {
    // The main loops size their progress bars with the row count. The per-row queries (details,
    // phones, regions, included rows, categories) only ask whether a row came back, which the
    // end test answers without a second statement per row.
    for (db::ReadQuery* query : {&customers, &orders, &products, &addons, &addons2}) query->setCountBeforeReading(true);
}

}  // namespace velka::pos
