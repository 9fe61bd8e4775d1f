// What the program tells systemd when it runs as a service: readiness and stopping through the
// notification socket named by NOTIFY_SOCKET (the datagram protocol of sd_notify), and whether
// its standard error is the journal (JOURNAL_STREAM), so its lines may carry "<N>" priorities.
// Outside systemd both do nothing. Never raises.
#pragma once

#include <QByteArray>

namespace velka::cli {

// Sends `state` ("READY=1", "STOPPING=1", "STATUS=...") to $NOTIFY_SOCKET; false when the
// variable is not set or the datagram could not be sent.
bool notifyServiceManager(const QByteArray& state);

// True when $JOURNAL_STREAM names the device and inode of this process's standard error.
bool stderrIsJournal();

}  // namespace velka::cli
