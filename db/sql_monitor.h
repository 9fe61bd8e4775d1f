// The SQL monitor: when a connection has one, every statement is written to it before it runs.
// It writes to its own trace output (a file or stderr), never through the disk log.
#pragma once

#include "db/value.h"

#include <QFile>
#include <QString>

namespace velka::db {

class SqlMonitor {
public:
    virtual ~SqlMonitor() = default;
    virtual void statement(const QString& sql, const Params& params) = 0;
};

// Appends one line per statement ("hh:mm:ss.zzz sql [params]") to a file, or to stderr when
// the path is empty. Raises velka::FileError when the file cannot be opened.
class TraceFileMonitor : public SqlMonitor {
public:
    explicit TraceFileMonitor(const QString& path = {});
    void statement(const QString& sql, const Params& params) override;

private:
    QFile file_;
};

}  // namespace velka::db
