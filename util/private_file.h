// Files that hold a password or a trace of the user's work (settings, sign-in, logs, the SQL
// trace) and the folders made for one user. Files are created readable and writable by their
// owner only (0600), folders 0700, whatever the umask; nothing is ever written through a
// symbolic link, so another local user can neither read these files nor redirect a write into a
// file of their choosing.
//
// Errors: every call raises velka::FileError with the message `errorFormat` filled in: "%1" the
// path, "%2" the cause (the system's reason, or why the program refuses the file).
#pragma once

#include <QByteArray>
#include <QString>

namespace velka {

// Whether an append must reach the disk before the call returns. Every append reaches the
// system at once and survives a crash of the process; `toDisk` also survives a power cut.
enum class AppendDurability { process, toDisk };

// An open file to append to; closed with the object. Move-only.
class PrivateFile {
public:
    PrivateFile() = default;
    PrivateFile(PrivateFile&& other) noexcept;
    PrivateFile& operator=(PrivateFile&& other) noexcept;
    PrivateFile(const PrivateFile&) = delete;
    PrivateFile& operator=(const PrivateFile&) = delete;
    ~PrivateFile();

    // Opens `path` to append to it, creating it (0600) when it is missing. Refuses a symbolic
    // link, anything but a regular file and a file that belongs to another user (who could read
    // whatever is appended). A file of this user that others may read is made 0600: logs and
    // traces are nobody else's. The folder must exist.
    static PrivateFile openForAppend(const QString& path, const QString& errorFormat);

    bool isOpen() const { return fd_ >= 0; }
    // The size of the file now, in bytes.
    qint64 size() const;
    // Writes all of `bytes` at the end of the file in one system call where the system allows,
    // so that entries of several processes appending to one file never mix.
    void append(const QByteArray& bytes, AppendDurability durability);

private:
    PrivateFile(int fd, QString path, QString errorFormat);
    [[noreturn]] void fail(const QString& cause) const;

    int fd_ = -1;
    QString path_;
    QString errorFormat_;
};

// Replaces `path` with `bytes` atomically: a temporary file beside it, on disk before it is
// renamed over the old one, so a crash or a full disk never leaves a cut-off file and a failure
// leaves the old file as it was. A new file is 0600; an existing file of this user keeps its
// mode (the ERP's other programs may share it). Refuses a symbolic link and a file this process
// may not write (a read-only file stays read-only).
void replacePrivateFile(const QString& path, const QByteArray& bytes, const QString& errorFormat);

// Creates `folder` and every missing folder above it, each 0700; existing folders keep their
// mode. Nothing happens for empty text.
void createPrivateFolders(const QString& folder, const QString& errorFormat);

}  // namespace velka
