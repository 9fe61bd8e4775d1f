/*
 * Creates a lock file when the object is built and holds it until the object is destroyed, when
 * QLockFile releases it. A failed wait ends in an exception, so code after the declaration never
 * runs without the lock.
 */
#include "sync/state_file_lock.h"

#include "util/errors.h"

namespace velka::sync {

using namespace Qt::Literals::StringLiterals;

StateFileLock::StateFileLock(const QString& file) : lock_(lockFileOf(file)) {
    // tryLock judges a lock file it finds by this age, so it has to be set first.
    lock_.setStaleLockTime(staleAfterMs);
    if (lock_.tryLock(waitMs)) return;
    const QString lockFile = lockFileOf(file);
    switch (lock_.error()) {
    case QLockFile::LockFailedError: {
        // These values stay if the lock's details cannot be read: the message then names process
        // 0, unknown program and unknown host.
        qint64 pid = 0;
        QString host;
        QString program;
        lock_.getLockInfo(&pid, &host, &program);
        throw FileError(
            u"Cannot change %1: its lock %2 is held by process %3 (%4 on %5) for more than %6 seconds. "
            "Wait for that process to end, or end it, then try again."_s.arg(file, lockFile)
                .arg(pid)
                .arg(program.isEmpty() ? u"unknown program"_s : program, host.isEmpty() ? u"unknown host"_s : host)
                .arg(waitMs / 1000));
    }
    case QLockFile::PermissionError:
        throw FileError(
            u"Cannot create the lock file %1 beside %2: permission denied. Check the permissions of "
            "the folder."_s.arg(lockFile, file));
    case QLockFile::NoError:
    case QLockFile::UnknownError: break;
    }
    throw FileError(
        u"Cannot create the lock file %1 beside %2. Check the free space and the permissions of the "
        "folder."_s.arg(lockFile, file));
}

}  // namespace velka::sync
