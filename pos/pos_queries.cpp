#include "pos/pos_queries.h"

#include "pos/pos_columns.h"

namespace velka::pos {

using namespace Qt::Literals::StringLiterals;

PosQueries::PosQueries(db::Connection& secDatabase)
    : customers(secDatabase, u"customers"_s, customersColumns()),
      orders(secDatabase, u"orders"_s, ordersColumns()),
      orderslines(secDatabase, u"orderslines"_s, orderdetailsColumns()),
      products(secDatabase, u"products"_s, kindsColumns()),
      categoryproducts(secDatabase, u"categoryproducts"_s, categoriesColumns()),
      addons(secDatabase, u"addons"_s, ingredientsColumns()),
      addons2(secDatabase, u"addons2"_s, includedprefixesColumns()),
      comquery(secDatabase, u"comquery"_s) {
    // The main loops size their progress bars with the row count. The per-row queries (details,
    // phones, regions, included rows, categories) only ask whether a row came back, which the
    // end test answers without a second statement per row.
    for (db::ReadQuery* query : {&customers, &orders, &products, &addons, &addons2}) query->setCountBeforeReading(true);
}

}  // namespace velka::pos
