#include "cli/service_manager.h"

// On Windows `watch` runs from the Task Scheduler or under a service wrapper (README, "On
// Windows"): neither gives a notification socket nor a journal, so both report that they are
// not there, as on Linux outside systemd.
namespace velka::cli {

bool notifyServiceManager(const QByteArray&) { return false; }

bool stderrIsJournal() { return false; }

std::int64_t watchdogPeriodMs() { return 0; }

// No watchdog to feed: the Task Scheduler or the service wrapper watches the process itself.
ServiceWatchdog::ServiceWatchdog(std::int64_t periodMs) : periodMs_(periodMs) {}
ServiceWatchdog::~ServiceWatchdog() = default;

}  // namespace velka::cli
