// The POS orders `verify` judges, under the names sync/ gives them; pos/pos_order_reader.h
// reads them.
#pragma once

#include "pos/pos_order_reader.h"

namespace velka::sync {

using pos::PosDetailRow;
using pos::PosIncludedRow;
using pos::PosOrderReader;
using pos::PosOrderRow;

}  // namespace velka::sync
