// Who wrote a record: enough to tell later whether that process still lives. A process id
// alone is not enough (ids are reused, and a machine restarts), so the identity adds the boot
// and the process's start time in clock ticks since boot, both from /proc; on Windows, the
// moment the process started.
#pragma once

#include <QString>

namespace velka::history {

struct ProcessIdentity {
    qint64 pid = 0;
    QString host;
    QString startTag;  // "<boot id>:<start ticks>" (Windows: its start time); empty when unknown

    static ProcessIdentity current();
    // True when the process is known to run: same host, and a process with that id runs and
    // started at the same moment of the same boot. A record from another host counts as alive
    // (this machine cannot tell); one with an empty tag is judged by its id alone.
    bool isAlive() const;
};

}  // namespace velka::history
