// The lock that keeps the processes sharing a data folder (the window, `watch`, a command) from
// changing one of its state files at the same time: a lock file beside the file
// ("velka_held.json.lock"). Each change takes it, reads the file again, applies only its own
// change and writes the file back before letting go, so no process drops what another wrote.
// A lock left by a process that died is taken over at once; one held longer than any change
// takes (a hung process, or another machine on a shared folder) is taken over after a while.
#pragma once

#include <QLockFile>
#include <QString>

namespace velka::sync {

class StateFileLock {
public:
    // Waits until the lock of `file` is free and takes it. Raises velka::FileError naming the
    // lock file when it cannot be created (the folder's permissions) or stays taken.
    explicit StateFileLock(const QString& file);
    ~StateFileLock() = default;
    StateFileLock(const StateFileLock&) = delete;
    StateFileLock& operator=(const StateFileLock&) = delete;

    static QString lockFileOf(const QString& file) { return file + QStringLiteral(".lock"); }

    // A change is one small file read and write: a lock older than this is taken over.
    static constexpr int staleAfterMs = 20000;
    // How long a change waits for another process's change.
    static constexpr int waitMs = 30000;

private:
    QLockFile lock_;
};

}  // namespace velka::sync
