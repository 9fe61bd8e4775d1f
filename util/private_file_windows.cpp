/*
 * Does private file work with Win32 calls, using descriptors of the C runtime only to hold the
 * open handle in PrivateFile. Appending opens the path without following a link, checks the handle
 * and then hands it to a descriptor. Replacing checks the path's attributes, writes and flushes a
 * temporary file beside it, closes it and swaps it in. New files and folders get their access list
 * at creation, so there is no moment with wider access. A failure becomes a FileError, and its
 * cause must be fetched before any cleanup call.
 */
#include <windows.h>
// After windows.h, which they need.
#include <fcntl.h>
#include <io.h>

#include <QDir>
#include <utility>

#include "util/errors.h"
#include "util/private_file.h"
#include "util/windows_security.h"

// On Windows the files and folders the program makes get an access list that names only the
// user the process runs as (util/windows_security.h) in the place of the modes 0600 and 0700;
// an existing file keeps its access list. Links (reparse points) are refused as on Linux.
namespace velka {
namespace {

const QString kLinkRefused = QStringLiteral(
    "it is a symbolic link, and the program writes no file through a link; delete the link and "
    "start again (the program creates the file itself)");
const QString kNotRegular = QStringLiteral("it is not a regular file; delete it or move it away");

// Call this directly after the failed call: a later system call, CloseHandle included, may replace
// the thread's last error.
QString lastCause() { return windows::systemMessage(GetLastError()); }

[[noreturn]] void raise(const QString& errorFormat, const QString& path, const QString& cause) {
    throw FileError(QString(errorFormat).arg(path, cause));
}

// The descriptor keeps ownership of the handle, so callers must not close what they get here;
// _close ends both.
HANDLE handleOf(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

bool writeAll(HANDLE file, const char* data, qint64 size) {
    while (size > 0) {
        DWORD written = 0;
        // WriteFile counts in 32 bits, so a larger size is cut into pieces of 1 GiB: 3 GiB take at
        // least three rounds. Data up to that size is offered in a single call, which keeps an
        // append in one piece.
        const DWORD chunk = DWORD(std::min<qint64>(size, 1 << 30));
        if (!WriteFile(file, data, chunk, &written, nullptr)) return false;
        data += written;
        size -= written;
    }
    return true;
}

}  // namespace

PrivateFile::PrivateFile(int fd, QString path, QString errorFormat)
    : fd_(fd), path_(std::move(path)), errorFormat_(std::move(errorFormat)) {}

// Leaves -1 in the source, so that one object alone closes the descriptor.
PrivateFile::PrivateFile(PrivateFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)), errorFormat_(std::move(other.errorFormat_)) {}

PrivateFile& PrivateFile::operator=(PrivateFile&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::_close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        path_ = std::move(other.path_);
        errorFormat_ = std::move(other.errorFormat_);
    }
    return *this;
}

PrivateFile::~PrivateFile() {
    if (fd_ >= 0) ::_close(fd_);
}

void PrivateFile::fail(const QString& cause) const { raise(errorFormat_, path_, cause); }

PrivateFile PrivateFile::openForAppend(const QString& path, const QString& errorFormat) {
    windows::SecurityDescriptor security(windows::ownerOnlySddl());
    // Append access only: the system then puts every write at the end of the file in one
    // step, so entries of several processes appending to one file never mix.
    const HANDLE file = CreateFileW(windows::nativePath(path).c_str(), FILE_APPEND_DATA | SYNCHRONIZE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, security.attributes(),
                                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE) raise(errorFormat, path, lastCause());
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = GetFileInformationByHandle(file, &info);
    // The attributes count only when the query succeeded, hence the order of the cases. The open
    // did not follow a link, so the reparse attribute describes the link itself. The text is made
    // before CloseHandle can change the last error.
    const QString refusal = !known                                                   ? lastCause()
                            : (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) ? kLinkRefused
                            : GetFileType(file) != FILE_TYPE_DISK                    ? kNotRegular
                                                                                     : QString();
    if (!refusal.isEmpty()) {
        CloseHandle(file);
        raise(errorFormat, path, refusal);
    }
    // On success the descriptor takes over the handle and _close releases both; only when this
    // fails must the handle be closed directly.
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_APPEND | _O_WRONLY | _O_BINARY);
    if (fd < 0) {
        CloseHandle(file);
        raise(errorFormat, path, QStringLiteral("no file descriptor is free"));
    }
    return PrivateFile(fd, path, errorFormat);
}

qint64 PrivateFile::size() const {
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(handleOf(fd_), &size)) fail(lastCause());
    return qint64(size.QuadPart);
}

void PrivateFile::append(const QByteArray& bytes, AppendDurability durability) {
    // Writes to the handle beneath the descriptor, so the C runtime neither buffers nor translates
    // the bytes.
    if (!writeAll(handleOf(fd_), bytes.constData(), bytes.size())) fail(lastCause());
    if (durability == AppendDurability::toDisk && !FlushFileBuffers(handleOf(fd_))) fail(lastCause());
}

void replacePrivateFile(const QString& path, const QByteArray& bytes, const QString& errorFormat) {
    const std::wstring name = windows::nativePath(path);
    const DWORD attributes = GetFileAttributesW(name.c_str());
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    // Only a missing file may go on as a new one. A missing folder gives a different error and is
    // raised here.
    if (!exists && GetLastError() != ERROR_FILE_NOT_FOUND) raise(errorFormat, path, lastCause());
    if (exists && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) raise(errorFormat, path, kLinkRefused);
    if (exists && (attributes & FILE_ATTRIBUTE_DIRECTORY)) raise(errorFormat, path, kNotRegular);
    if (exists && (attributes & FILE_ATTRIBUTE_READONLY))
        raise(errorFormat, path, QStringLiteral("the file is read-only; clear its read-only attribute to change it"));

    // A new file gets the owner-only access list; an existing one keeps its own, which
    // ReplaceFileW carries over to the new contents.
    windows::SecurityDescriptor security(exists ? QString() : windows::ownerOnlySddl());
    std::wstring temporary;
    HANDLE file = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 100 && file == INVALID_HANDLE_VALUE; ++attempt) {
        // For "a.ini" and process 1234 the names run from "a.ini.1234-0" to "a.ini.1234-99".
        // CREATE_NEW refuses a name already taken, and only that refusal leads to the next
        // attempt; another error, such as denied access, ends the loop at once.
        temporary = name + QStringLiteral(".%1-%2").arg(GetCurrentProcessId()).arg(attempt).toStdWString();
        file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, security.attributes(), CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) break;
    }
    if (file == INVALID_HANDLE_VALUE) raise(errorFormat, path, lastCause());
    const auto abandon = [&](const QString& cause) {
        if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
        DeleteFileW(temporary.c_str());
        raise(errorFormat, path, cause);
    };
    // The cause is fetched as the argument, before abandon closes and deletes the temporary file.
    if (!writeAll(file, bytes.constData(), bytes.size()) || !FlushFileBuffers(file)) abandon(lastCause());
    // The file was opened without sharing, so it must be closed before it can be moved. The reset
    // handle tells abandon not to close it again if the swap fails.
    CloseHandle(file);
    file = INVALID_HANDLE_VALUE;
    // ReplaceFileW needs an existing target, so a new file is moved instead. The move may still
    // overwrite, in case another process created the name since the check above.
    const bool replaced = exists ? ReplaceFileW(name.c_str(), temporary.c_str(), nullptr,
                                                REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) != FALSE
                                 : MoveFileExW(temporary.c_str(), name.c_str(),
                                               MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE;
    if (!replaced) abandon(lastCause());
}

void createPrivateFolders(const QString& folder, const QString& errorFormat) {
    if (folder.isEmpty()) return;
    const QString clean = QDir::cleanPath(QDir::fromNativeSeparators(folder));
    // The levels below a drive ("C:") or a network share ("//server/share") are made.
    qsizetype at = 0;
    if (clean.startsWith(QLatin1String("//"))) {
        const qsizetype server = clean.indexOf(QLatin1Char('/'), 2);
        const qsizetype share = server < 0 ? -1 : clean.indexOf(QLatin1Char('/'), server + 1);
        if (share < 0) return;
        // In "//srv/data/a/b" the slash after the share is at 10, so the walk starts at 11 and the
        // first level made is "//srv/data/a". A path that ends at the share has returned already,
        // with nothing to make.
        at = share + 1;
    }
    windows::SecurityDescriptor security(windows::ownerOnlySddl());
    while (at <= clean.size()) {
        qsizetype next = clean.indexOf(QLatin1Char('/'), at);
        if (next < 0) next = clean.size();
        const QString level = clean.left(next);
        at = next + 1;
        // "C:/a/b" gives the levels "C:", "C:/a" and "C:/a/b"; the drive is skipped because it
        // cannot be created.
        if (level.isEmpty() || level.endsWith(QLatin1Char(':')) || level == QLatin1String("/")) continue;
        const std::wstring name = windows::nativePath(level);
        const DWORD attributes = GetFileAttributesW(name.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES) {
            if (attributes & FILE_ATTRIBUTE_DIRECTORY) continue;
            raise(errorFormat, folder, windows::systemMessage(ERROR_DIRECTORY));
        }
        // Another process may create the level after the attributes were read; that counts as
        // done.
        if (!CreateDirectoryW(name.c_str(), security.attributes()) && GetLastError() != ERROR_ALREADY_EXISTS)
            raise(errorFormat, folder, lastCause());
    }
}

}  // namespace velka
