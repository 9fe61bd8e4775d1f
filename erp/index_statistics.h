// The stamp that schedules the weekly refresh of the index statistics: the packed date and
// time of the FAT file system (seconds/2 in bits 0-4, minutes 5-10, hours 11-15, day 16-20,
// month 21-24, years since 1980 in 25-31), written as a decimal number.
#pragma once

#include "db/connection.h"
#include "erp/startup_state.h"

#include <QDateTime>
#include <cstdint>

namespace velka::erp {

// Unsigned, so stamps keep their order after 2043 (a signed stamp turns negative then).
// Requires: a valid date-time between 1980 and 2107.
std::uint32_t fatStamp(const QDateTime& moment);

// Start-up step 21: the index statistics of the ERP database, refreshed once a week; the
// personal file's "stats_lastday" holds the stamp of the next refresh.
class IndexStatistics {
public:
    IndexStatistics(StartupState state, db::Connection& connection) : state_(state), connection_(connection) {}
    void refreshWhenDue();

private:
    StartupState state_;
    db::Connection& connection_;
};

}  // namespace velka::erp
