// What the program tells systemd when it runs as a service: readiness and stopping through the
// notification socket named by NOTIFY_SOCKET (the datagram protocol of sd_notify), and whether
// its standard error is the journal (JOURNAL_STREAM), so its lines may carry "<N>" priorities.
// Outside systemd both do nothing. Never raises.
#pragma once

#include <QByteArray>
#include <QString>
#include <atomic>
#include <cstdint>
#include <thread>

namespace velka::cli {

// Sends `state` ("READY=1", "STOPPING=1", "STATUS=...") to $NOTIFY_SOCKET; false when the
// variable is not set or the datagram could not be sent.
bool notifyServiceManager(const QByteArray& state);

// True when $JOURNAL_STREAM names the device and inode of this process's standard error.
bool stderrIsJournal();

// The watchdog period systemd asks this process for (WATCHDOG_USEC, when WATCHDOG_PID is unset
// or names this process), in milliseconds; 0 when none.
std::int64_t watchdogPeriodMs();

// Keeps systemd's watchdog fed while the program makes progress: a thread sends WATCHDOG=1 every
// quarter period as long as the last sign of life (util/progress_beat.h: the event loop's turns,
// every answered database call) is younger than the period. A call that never returns stops the
// signs of life, the pings stop, and systemd ends the process and starts it again; the run it
// was in stays on record as interrupted. Does nothing without a period.
class ServiceWatchdog {
public:
    explicit ServiceWatchdog(std::int64_t periodMs);
    ~ServiceWatchdog();
    ServiceWatchdog(const ServiceWatchdog&) = delete;
    ServiceWatchdog& operator=(const ServiceWatchdog&) = delete;

private:
    std::int64_t periodMs_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace velka::cli
