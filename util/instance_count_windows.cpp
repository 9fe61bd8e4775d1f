#include <windows.h>

#include <QDir>

#include "util/instance_count.h"
#include "util/system_environment.h"

namespace velka {

namespace {

// The counter is the 32-bit integer at byte 4 of the 8-byte block; bytes 0 to 3 are unused.
constexpr DWORD kBlockSize = 8;

}  // namespace

QString instanceCountBlockName(const QString& programFilePath) {
    return QDir::toNativeSeparators(programFilePath).remove(QLatin1Char('\\'));
}

// The block is named in the session's own name space, so only copies of the same logon share
// it, and stays mapped until the process ends: when the last copy ends the system discards it
// and the count starts again from 0, so a copy that crashed leaves no wrong count behind.
std::int32_t adjustInstanceCount(const QString& blockName, InstanceCountStep step) {
    const std::wstring name = blockName.toStdWString();
    const HANDLE block = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kBlockSize, name.c_str());
    if (!block) return 0;
    void* view = MapViewOfFile(block, FILE_MAP_ALL_ACCESS, 0, 0, kBlockSize);
    if (!view) {
        CloseHandle(block);
        return 0;
    }
    auto* counter = reinterpret_cast<volatile LONG*>(static_cast<char*>(view) + 4);
    return step == InstanceCountStep::up ? InterlockedIncrement(counter) : InterlockedDecrement(counter);
}

std::int32_t adjustInstanceCount(InstanceCountStep step) {
    return adjustInstanceCount(instanceCountBlockName(systemEnvironment().programFilePath()), step);
}

}  // namespace velka
