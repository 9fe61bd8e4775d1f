// The SQL monitor: when a connection has one, every statement is written to it before it runs.
// It writes to its own trace output (a file or stderr), never through the disk log.
#pragma once

#include "db/value.h"

#include <QString>

#include "util/private_file.h"

namespace velka::db {

class SqlMonitor {
public:
    virtual ~SqlMonitor() = default;
    virtual void statement(const QString& sql, const Params& params) = 0;
};

// Appends one line per statement ("hh:mm:ss.zzz sql [params]") to a file, or to stderr when
// the path is empty. The trace file is its owner's only and is never opened through a symbolic
// link. No password reaches it: a statement on a password column (the ERP's users table
// "xrhstes", whose "Kvdikos" is the user's password, or any column named like "password") has
// its values written as ***, and a quoted password in the text of a statement is masked.
// The constructor raises velka::FileError (path and cause) when the file cannot be opened; a
// line that cannot be written is dropped with one warning, and the statement runs on.
class TraceFileMonitor : public SqlMonitor {
public:
    explicit TraceFileMonitor(const QString& path = {});
    void statement(const QString& sql, const Params& params) override;

private:
    PrivateFile file_;  // not open: stderr
    bool writeFailed_ = false;
};

// The trace line of one statement, without the time and the line break.
QString traceText(const QString& sql, const Params& params);

}  // namespace velka::db
