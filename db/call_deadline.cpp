/*
 * Puts a time limit on Firebird calls: while a CallDeadline exists, its attachment is registered
 * with one background thread, which cancels the running operation once the limit passes. The
 * constructor adds an entry to a shared list, the destructor removes it, and expired() reads the
 * mark the thread left. One mutex guards the list, the marks and the stop flag.
 */
#include "db/call_deadline.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <list>
#include <mutex>
#include <thread>

namespace velka::db {

using Clock = std::chrono::steady_clock;

struct CallDeadline::Entry {
    Firebird::IMaster* master;
    Firebird::IAttachment* attachment;
    Clock::time_point due;
    bool expired = false;
};

namespace {

// One thread for the process, started at the first limit and sleeping until the nearest one.
class Watcher {
public:
    static Watcher& instance() {
        static Watcher watcher;
        return watcher;
    }

    CallDeadline::Entry* add(Firebird::IMaster* master, Firebird::IAttachment* attachment, Clock::time_point due) {
        const std::lock_guard lock(mutex_);
        if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
        entries_.push_back({master, attachment, due});
        changed_.notify_one();
        // List nodes keep their address while others come and go, so this pointer stays valid
        // until remove().
        return &entries_.back();
    }
    // Waits, when the entry is being cancelled, until that is done: the attachment stays alive.
    void remove(CallDeadline::Entry* entry) {
        const std::lock_guard lock(mutex_);
        entries_.remove_if([entry](const CallDeadline::Entry& e) { return &e == entry; });
    }
    bool expired(const CallDeadline::Entry* entry) {
        const std::lock_guard lock(mutex_);
        return entry->expired;
    }

    ~Watcher() {
        {
            const std::lock_guard lock(mutex_);
            // Set under the mutex, so run() cannot test the flag and then miss the wake-up before
            // it waits.
            stop_ = true;
        }
        changed_.notify_one();
        if (thread_.joinable()) thread_.join();
    }

private:
    void run() {
        std::unique_lock lock(mutex_);
        while (!stop_) {
            Clock::time_point next = Clock::time_point::max();
            for (CallDeadline::Entry& e : entries_) {
                // An expired entry stays listed for expired() to read, but is skipped here so that
                // it is cancelled once.
                if (e.expired) continue;
                if (e.due <= Clock::now()) {
                    e.expired = true;
                    // Runs with the mutex held, which is what makes remove() wait for it.
                    cancel(e);
                } else {
                    // With limits due in 5 and 30 seconds, the thread sleeps for 5, then scans
                    // again.
                    next = std::min(next, e.due);
                }
            }
            if (next == Clock::time_point::max())
                changed_.wait(lock);
            else
                changed_.wait_until(lock, next);
        }
    }

    static void cancel(const CallDeadline::Entry& e) {
        Firebird::IStatus* raw = e.master->getStatus();
        Firebird::CheckStatusWrapper status(raw);
        // Errors are ignored: the statement may have ended in the meantime.
        e.attachment->cancelOperation(&status, fb_cancel_raise);
        raw->dispose();
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    std::list<CallDeadline::Entry> entries_;
    std::thread thread_;
    bool stop_ = false;
};

}  // namespace

CallDeadline::CallDeadline(Firebird::IMaster* master, Firebird::IAttachment* attachment, int seconds) {
    // Zero or negative seconds mean no limit: no entry is added.
    if (seconds <= 0 || !master || !attachment) return;
    entry_ = Watcher::instance().add(master, attachment, Clock::now() + std::chrono::seconds(seconds));
}

CallDeadline::~CallDeadline() {
    if (entry_) Watcher::instance().remove(entry_);
}

bool CallDeadline::expired() const { return entry_ && Watcher::instance().expired(entry_); }

}  // namespace velka::db
