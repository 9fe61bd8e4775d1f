// The setup's test of a chosen database file: open it, read its character set and tell whether
// it is the ERP's (it has "pelates") or the POS's (it has CUSTOMERS).
#pragma once

#include "db/connection.h"

#include <QString>

namespace velka::erp {

enum class DatabaseSide { erp, pos };

// Where the database is and the account to open it with; the probe talks UTF-8.
struct ProbeTarget {
    QString server;  // empty: a local file that the embedded engine opens
    int port = 3050;
    QString path;
    QString user;
    QString password;
    QString library;  // the Firebird client library; empty: the system's
};

struct DatabaseProbe {
    QString charset;           // the database's own character set, trimmed
    QString table;             // the table of the side asked for
    bool hasTable = false;     // it is a database of that side
    bool isOtherSide = false;  // it lacks that table and has the other side's (read only then)
};

// Opens a connection to `target`, reads into `probe` what it finds as it goes, and closes.
// Raises db::DatabaseError (and velka::Error of the client) when the database cannot be opened
// or read; what was read before stays in `probe`.
void probeDatabase(const ProbeTarget& target, DatabaseSide side, DatabaseProbe& probe);

}  // namespace velka::erp
