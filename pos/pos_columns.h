// The columns the connector expects of the POS tables, with their types: the read queries
// declare them, so a POS database whose table lacks one, or has it with another type, is
// refused when the query runs instead of being imported wrongly.
#pragma once

#include "db/read_query.h"

#include <vector>

namespace velka::pos {

const std::vector<db::ColumnDeclaration>& categoriesColumns();
const std::vector<db::ColumnDeclaration>& ordersColumns();
const std::vector<db::ColumnDeclaration>& orderdetailsColumns();
const std::vector<db::ColumnDeclaration>& customersColumns();
const std::vector<db::ColumnDeclaration>& kindsColumns();
const std::vector<db::ColumnDeclaration>& ingredientsColumns();
const std::vector<db::ColumnDeclaration>& includedprefixesColumns();

}  // namespace velka::pos
