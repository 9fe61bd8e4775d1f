/*
 * Reads what systemd puts in the environment and answers it with datagrams on a Unix socket.
 * notifyServiceManager opens and closes a socket for each message, so the watchdog thread and
 * other callers share no descriptor. That thread runs from the constructor of ServiceWatchdog to
 * its destructor and pings only while the last progress beat is recent enough.
 */
#include "cli/service_manager.h"

#include "util/progress_beat.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace velka::cli {

bool notifyServiceManager(const QByteArray& state) {
    const QByteArray path = qgetenv("NOTIFY_SOCKET");
    if (path.isEmpty()) return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path must leave at least one byte of sun_path over for the closing zero, which the
    // zeroed structure supplies.
    if (path.size() >= static_cast<qsizetype>(sizeof(address.sun_path))) return false;
    std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
    // A name starting with "@" is in the abstract namespace: its first byte is 0.
    if (address.sun_path[0] == '@') address.sun_path[0] = '\0';
    // Only the bytes of the name are counted: in the abstract namespace trailing zeros would be
    // part of the name, and the address would not match.
    const socklen_t length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + static_cast<size_t>(path.size()));

    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    const ssize_t sent = ::sendto(fd, state.constData(), static_cast<size_t>(state.size()), MSG_NOSIGNAL,
                                  reinterpret_cast<const sockaddr*>(&address), length);
    ::close(fd);
    return sent == state.size();
}

bool stderrIsJournal() {
    const QByteArray stream = qgetenv("JOURNAL_STREAM");
    const qsizetype colon = stream.indexOf(':');
    if (colon <= 0) return false;
    struct stat st {};
    if (::fstat(STDERR_FILENO, &st) != 0) return false;
    bool deviceOk = false;
    bool inodeOk = false;
    const qulonglong device = stream.left(colon).toULongLong(&deviceOk);
    const qulonglong inode = stream.mid(colon + 1).toULongLong(&inodeOk);
    return deviceOk && inodeOk && device == static_cast<qulonglong>(st.st_dev) &&
           inode == static_cast<qulonglong>(st.st_ino);
}

std::int64_t watchdogPeriodMs() {
    bool ok = false;
    const qlonglong usec = qEnvironmentVariable("WATCHDOG_USEC").toLongLong(&ok);
    if (!ok || usec <= 0) return 0;
    const QByteArray pid = qgetenv("WATCHDOG_PID");
    if (!pid.isEmpty() && pid.toLongLong() != static_cast<qlonglong>(::getpid())) return 0;
    // 30000000 µs gives 30000 ms; 500 µs would round down to 0, which means no watchdog, so it
    // becomes 1.
    return std::max<std::int64_t>(1, usec / 1000);
}

ServiceWatchdog::ServiceWatchdog(std::int64_t periodMs) : periodMs_(periodMs) {
    if (periodMs_ <= 0) return;
    // A beat before the thread starts, so that its first check does not measure from an older one.
    progressBeat();
    thread_ = std::thread([this] {
        // A period of 30000 ms gives a step of 7500 ms; the lower bound of 1 keeps a period under
        // 4 ms from looping without a pause.
        const auto step = std::chrono::milliseconds(std::max<std::int64_t>(1, periodMs_ / 4));
        while (!stop_.load()) {
            if (monotonicNowMs() - lastProgressBeatMs() < periodMs_) notifyServiceManager("WATCHDOG=1");
            std::this_thread::sleep_for(step);
        }
    });
}

ServiceWatchdog::~ServiceWatchdog() {
    // The thread sees the flag only after its sleep, so the join can take about a quarter period.
    // Without a period there is no thread to join.
    stop_ = true;
    if (thread_.joinable()) thread_.join();
}

}  // namespace velka::cli
