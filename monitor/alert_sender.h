// The channels that reach a person or a watcher: a JSON POST to a webhook (retried with
// back-off), a shell command with the alert in environment variables, and a ping in the style of
// dead-man's-switch services. Requests go out from a thread of their own, so a ping at the start
// of a run leaves at once although the run then keeps the program's own thread busy; flush()
// waits for the ones still going before a short-lived program ends.
//
// URLs and commands may hold secrets (a token in a URL, a password in a command): a failure is
// reported with the URL's host alone and never with the command. Failures are reported through
// `warn` on the thread that made the sender, at its next call or flush().
#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QThread>
#include <atomic>
#include <functional>
#include <mutex>

namespace velka::monitor {

class AlertWorker;

class AlertSender {
public:
    using Warn = std::function<void(const QString& message)>;

    explicit AlertSender(Warn warn);
    ~AlertSender();
    AlertSender(const AlertSender&) = delete;
    AlertSender& operator=(const AlertSender&) = delete;

    // POSTs `body` (application/json) to `url`; a network error, 429 or a 5xx answer is tried
    // again after 1, 2, 4 and 8 s, then reported.
    void postJson(const QString& url, const QByteArray& body);
    // POSTs `body` as text to `url` once, as a ping (a lost ping is reported, not repeated).
    void ping(const QString& url, const QByteArray& body);
    // Runs `command` through /bin/sh with `variables` added to this process's environment,
    // detached: it may outlive the program.
    void runCommand(const QString& command, const QProcessEnvironment& variables);

    // Waits up to `ms` for the requests still going (their retries included).
    void flush(int ms);

    // Called on the sender's thread by the worker: a failure to report, a request done.
    void failed(const QString& message);
    std::atomic<int>& pending() { return pending_; }

private:
    void send(const QString& url, const QByteArray& body, const QByteArray& contentType, int attempts);
    void deliverWarnings();

    Warn warn_;
    QThread thread_;
    AlertWorker* worker_;  // lives on thread_
    std::atomic<int> pending_{0};
    std::mutex mutex_;
    QStringList warnings_;
};

// The URL without what may be secret: scheme, host and port.
QString safeUrl(const QString& url);

}  // namespace velka::monitor
