// A limit on how long one database call may run: while a CallDeadline lives, a watcher thread
// asks the server to cancel the attachment's running statement once the limit has passed
// (IAttachment::cancelOperation, fb_cancel_raise), so the call ends with an error instead of
// holding the program for good. A server that does not even answer the cancel (a network that
// hangs) is left to the service's watchdog.
#pragma once

#include <firebird/Interface.h>

namespace velka::db {

class CallDeadline {
public:
    // No limit when `seconds` is 0 or less.
    CallDeadline(Firebird::IMaster* master, Firebird::IAttachment* attachment, int seconds);
    ~CallDeadline();
    CallDeadline(const CallDeadline&) = delete;
    CallDeadline& operator=(const CallDeadline&) = delete;

    // True when the limit passed and the call was cancelled.
    bool expired() const;

    struct Entry;  // what the watcher thread keeps of a call

private:
    Entry* entry_ = nullptr;
};

}  // namespace velka::db
