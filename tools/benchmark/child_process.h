// Runs a program as a child process and measures it: wall time, peak resident memory of that
// process alone (from wait4's rusage), exit code and what it printed. The benchmark runs every
// measured sync this way so that one run's memory never counts against another.
#pragma once

#include <QString>
#include <QStringList>

namespace velka::bench {

struct ChildResult {
    int exitCode = -1;       // the program's exit code; -1 when it was killed by a signal
    double wallSeconds = 0;  // from the fork to the end of the wait
    long peakRssKb = 0;      // ru_maxrss of the child
    double cpuSeconds = 0;   // user and system time of the child
    QString output;          // standard output and standard error, interleaved
};

// Runs `program` with `arguments` and waits for it. Raises velka::Error when it cannot be
// started (fork or pipe failure, program missing); a program that fails is a result, not an error.
ChildResult runChild(const QString& program, const QStringList& arguments);

}  // namespace velka::bench
