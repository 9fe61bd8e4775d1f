/*
 * Carries out private file work with POSIX calls. A file to append to is checked through its
 * descriptor after the open, so the checks and the later writes concern the same file. A
 * replacement judges the path first, fills a temporary file beside it and renames that into place.
 * Both write through writeAll, and each failed system call ends in a FileError whose text comes
 * from errno, which must be read before another call changes it.
 */
#include "util/private_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <utility>

#include "util/errors.h"

namespace velka {
namespace {

constexpr mode_t kOwnerOnlyFile = 0600;
constexpr mode_t kOwnerOnlyFolder = 0700;

QString systemCause(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

const QString kLinkRefused = QStringLiteral(
    "it is a symbolic link, and the program writes no file through a link; delete the link and "
    "start again (the program creates the file itself)");
const QString kOtherOwner = QStringLiteral(
    "it belongs to another user, who could read what the program writes there; delete it or "
    "give it to the user the program runs as");
const QString kNotRegular = QStringLiteral("it is not a regular file; delete it or move it away");

[[noreturn]] void raise(const QString& errorFormat, const QString& path, const QString& cause) {
    throw FileError(QString(errorFormat).arg(path, cause));
}

// The system may take fewer bytes than asked, so the loop goes on at the first unwritten one: if 4
// of 10 bytes are taken, 6 remain at data + 4. EINTR means that a signal came before any byte
// moved, so the call is repeated. On false, errno holds the cause and a part may already be
// written.
bool writeAll(int fd, const char* data, qint64 size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size_t(size));
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

}  // namespace

PrivateFile::PrivateFile(int fd, QString path, QString errorFormat)
    : fd_(fd), path_(std::move(path)), errorFormat_(std::move(errorFormat)) {}

// The source is left at -1, so its destructor does not close the descriptor that now belongs here.
PrivateFile::PrivateFile(PrivateFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)), errorFormat_(std::move(other.errorFormat_)) {}

PrivateFile& PrivateFile::operator=(PrivateFile&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        path_ = std::move(other.path_);
        errorFormat_ = std::move(other.errorFormat_);
    }
    return *this;
}

PrivateFile::~PrivateFile() {
    if (fd_ >= 0) ::close(fd_);
}

void PrivateFile::fail(const QString& cause) const { raise(errorFormat_, path_, cause); }

PrivateFile PrivateFile::openForAppend(const QString& path, const QString& errorFormat) {
    const QByteArray name = QFile::encodeName(path);
    // O_NONBLOCK: a FIFO planted in the file's place must not hang the program before the
    // check below refuses it.
    const int fd =
        ::open(name.constData(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, kOwnerOnlyFile);
    // ENXIO: a FIFO that nobody reads.
    if (fd < 0)
        raise(errorFormat, path, errno == ELOOP ? kLinkRefused : errno == ENXIO ? kNotRegular : systemCause(errno));
    // From here the object owns fd: a fail below closes it as the exception unwinds.
    PrivateFile file(fd, path, errorFormat);

    struct stat st {};
    if (::fstat(fd, &st) != 0) file.fail(systemCause(errno));
    if (!S_ISREG(st.st_mode)) file.fail(kNotRegular);
    if (st.st_uid != ::geteuid()) file.fail(kOtherOwner);
    // Mode 0644 has the bits 044 for others and becomes 0600; a file without such bits is not
    // touched.
    if ((st.st_mode & 077) != 0 && ::fchmod(fd, st.st_mode & 0700) != 0) file.fail(systemCause(errno));
    // Clears this one flag and puts the rest back as read, so O_APPEND stays in force.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) file.fail(systemCause(errno));
    return file;
}

qint64 PrivateFile::size() const {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) fail(systemCause(errno));
    return qint64(st.st_size);
}

void PrivateFile::append(const QByteArray& bytes, AppendDurability durability) {
    if (!writeAll(fd_, bytes.constData(), bytes.size())) fail(systemCause(errno));
    if (durability == AppendDurability::toDisk && ::fdatasync(fd_) != 0) fail(systemCause(errno));
}

void replacePrivateFile(const QString& path, const QByteArray& bytes, const QString& errorFormat) {
    const QByteArray name = QFile::encodeName(path);
    mode_t mode = kOwnerOnlyFile;
    struct stat st {};
    if (::lstat(name.constData(), &st) == 0) {
        if (S_ISLNK(st.st_mode)) raise(errorFormat, path, kLinkRefused);
        // Renaming over a file needs write permission on the folder, not on the file, so without
        // this test a read-only file would be replaced.
        if (S_ISREG(st.st_mode) && ::access(name.constData(), W_OK) != 0) raise(errorFormat, path, systemCause(errno));
        // A file of someone else's keeps none of its modes: they could be the way to read it.
        if (S_ISREG(st.st_mode) && st.st_uid == ::geteuid()) mode = st.st_mode & 07777;
    } else if (errno != ENOENT) {
        raise(errorFormat, path, systemCause(errno));
    }

    // mkostemp creates the temporary file 0600 and never opens an existing name.
    QByteArray temporary = name + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) raise(errorFormat, path, systemCause(errno));
    // The error is passed by value because close and unlink may overwrite errno before the message
    // is built.
    const auto abandon = [&](int error) {
        ::close(fd);
        ::unlink(temporary.constData());
        raise(errorFormat, path, systemCause(error));
    };
    if (!writeAll(fd, bytes.constData(), bytes.size())) abandon(errno);
    if (mode != kOwnerOnlyFile && ::fchmod(fd, mode) != 0) abandon(errno);
    // The contents must be on disk before the rename; otherwise a power cut could leave the name
    // on an incomplete file.
    if (::fsync(fd) != 0) abandon(errno);
    // A close can still report a late write error. The descriptor must not be closed twice, so
    // this branch cleans up without abandon.
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        raise(errorFormat, path, systemCause(error));
    }
    if (::rename(temporary.constData(), name.constData()) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        raise(errorFormat, path, systemCause(error));
    }
}

void createPrivateFolders(const QString& folder, const QString& errorFormat) {
    if (folder.isEmpty()) return;
    const QString clean = QDir::cleanPath(folder);
    // Walk down from the root: every level that is missing is made 0700.
    qsizetype at = clean.startsWith(QLatin1Char('/')) ? 1 : 0;
    // For "/a/b" the levels are "/a" and "/a/b"; `at` then lies past the end and stops the loop.
    while (at <= clean.size()) {
        qsizetype next = clean.indexOf(QLatin1Char('/'), at);
        if (next < 0) next = clean.size();
        const QByteArray level = QFile::encodeName(clean.left(next));
        at = next + 1;
        if (level.isEmpty() || level == "/") continue;
        if (::mkdir(level.constData(), kOwnerOnlyFolder) == 0) {
            // mkdir applies the umask; the folder is its owner's whatever the umask says.
            if (::chmod(level.constData(), kOwnerOnlyFolder) != 0) raise(errorFormat, folder, systemCause(errno));
            continue;
        }
        const int error = errno;
        struct stat st {};
        if (error == EEXIST && ::stat(level.constData(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
        // EEXIST left over here means that something other than a folder has the name, which "not
        // a directory" explains better.
        raise(errorFormat, folder, systemCause(error == EEXIST ? ENOTDIR : error));
    }
}

}  // namespace velka
