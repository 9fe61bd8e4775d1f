#include "util/instance_count.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCryptographicHash>
#include <QFile>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "util/system_environment.h"

namespace velka {

namespace {

// One live copy: its process, when that process started (so a reused process number is not
// taken for it) and how much it has counted up.
struct Slot {
    std::int32_t pid;
    std::int32_t count;
    std::uint64_t startTime;
};

constexpr std::uint32_t kBlockMagic = 0x564C4B31;  // "VLK1"
constexpr int kSlotCount = 254;

struct Block {
    std::uint32_t magic;
    std::int32_t total;  // the count, kept for anyone looking at the block
    Slot slots[kSlotCount];
};

// The start time of a process in clock ticks since boot (field 22 of its stat line);
// 0 when it cannot be read.
std::uint64_t processStartTime(pid_t pid) {
    QFile file(systemEnvironment().procRoot + QLatin1Char('/') + QString::number(pid) + QLatin1String("/stat"));
    if (!file.open(QIODevice::ReadOnly)) return 0;
    const QByteArray line = file.readAll();
    const qsizetype nameEnd = line.lastIndexOf(')');
    if (nameEnd < 0) return 0;
    const QList<QByteArray> fields = line.mid(nameEnd + 2).split(' ');  // fields from number 3 on
    constexpr int kStartTimeIndex = 22 - 3;
    if (fields.size() <= kStartTimeIndex) return 0;
    return fields[kStartTimeIndex].toULongLong();
}

bool isAlive(const Slot& slot) {
    if (::kill(slot.pid, 0) != 0 && errno != EPERM) return false;
    const std::uint64_t started = processStartTime(slot.pid);
    return slot.startTime == 0 || started == 0 || started == slot.startTime;
}

std::int32_t adjust(Block& block, InstanceCountStep step) {
    if (block.magic != kBlockMagic) {
        std::memset(&block, 0, sizeof block);
        block.magic = kBlockMagic;
    }
    const pid_t self = getpid();
    const std::uint64_t selfStart = processStartTime(self);
    Slot* own = nullptr;
    Slot* free = nullptr;
    for (Slot& slot : block.slots) {
        if (slot.pid != 0 && !isAlive(slot)) slot = {};
        if (slot.pid == 0) {
            if (!free) free = &slot;
        } else if (slot.pid == self && slot.startTime == selfStart) {
            own = &slot;
        }
    }
    if (step == InstanceCountStep::up) {
        if (!own) {
            if (!free) return 0;  // more live copies than the table holds
            own = free;
            *own = {self, 0, selfStart};
        }
        ++own->count;
    } else if (own && --own->count <= 0) {
        *own = {};
    }
    std::int32_t total = 0;
    for (const Slot& slot : block.slots) total += slot.count;
    block.total = total;
    return total;
}

}  // namespace

QString instanceCountBlockName(const QString& programFilePath, uid_t uid) {
    const QString prefix = QStringLiteral("/velka.%1.").arg(uid);
    QString name = prefix + QString(programFilePath).remove(QLatin1Char('/'));
    if (QFile::encodeName(name).size() > NAME_MAX)
        name = prefix + QString::fromLatin1(
                            QCryptographicHash::hash(programFilePath.toUtf8(), QCryptographicHash::Sha1).toHex());
    return name;
}

std::int32_t adjustInstanceCount(const QString& blockName, InstanceCountStep step) {
    const QByteArray name = QFile::encodeName(blockName);
    const int fd = ::shm_open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return 0;
    std::int32_t result = 0;
    struct stat info {};
    // The lock goes when the descriptor closes, also when the process dies holding it.
    if (::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &info) == 0 &&
        (info.st_size >= off_t(sizeof(Block)) || ::ftruncate(fd, sizeof(Block)) == 0)) {
        void* mapped = ::mmap(nullptr, sizeof(Block), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (mapped != MAP_FAILED) {
            result = adjust(*static_cast<Block*>(mapped), step);
            ::munmap(mapped, sizeof(Block));
        }
    }
    ::close(fd);
    return result;
}

std::int32_t adjustInstanceCount(InstanceCountStep step) {
    return adjustInstanceCount(instanceCountBlockName(systemEnvironment().programFilePath(), getuid()), step);
}

void removeInstanceCountBlock(const QString& blockName) { ::shm_unlink(QFile::encodeName(blockName).constData()); }

}  // namespace velka
