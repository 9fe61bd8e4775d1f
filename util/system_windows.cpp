#include <windows.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "util/errors.h"
#include "util/system_platform.h"
#include "util/windows_security.h"

namespace velka {

// The version the system reports to this program: without an application manifest naming
// later systems, Windows 8 and later report 6.2, so every supported system gives 8.
std::uint8_t windowsVersionCode() {
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof info;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    if (!GetVersionExW(&info)) return 0;
#pragma GCC diagnostic pop
    if (info.dwPlatformId != VER_PLATFORM_WIN32_NT) return 0;
    if (info.dwMajorVersion <= 4) return 4;
    if (info.dwMajorVersion == 5 && info.dwMinorVersion == 0) return 6;
    if (info.dwMajorVersion == 5 && info.dwMinorVersion == 1) return 7;
    if (info.dwMajorVersion == 6) return 8;
    return 0;
}

// Whether the process runs under the 32-bit emulation of 64-bit Windows: never for this 64-bit
// program, which starts the system's own programs without a detour.
bool isWindows64() {
    using IsWow64Function = BOOL(WINAPI*)(HANDLE, PBOOL);
    const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    const auto isWow64 =
        kernel ? reinterpret_cast<IsWow64Function>(reinterpret_cast<void*>(GetProcAddress(kernel, "IsWow64Process")))
               : nullptr;
    if (!isWow64) return false;
    BOOL result = FALSE;
    if (!isWow64(GetCurrentProcess(), &result)) throw Error(QStringLiteral("Invalid handle"));
    return result != FALSE;
}

namespace {

bool createFolder(const QString& folder, const QString& sddl) {
    if (folder.isEmpty()) return false;
    windows::SecurityDescriptor security(sddl);
    return CreateDirectoryW(windows::nativePath(folder).c_str(), security.attributes()) != FALSE;
}

// Whether this user may create files in `folder`: a file made and deleted there at once.
bool isWritableFolder(const QString& folder) {
    const QString probe = folder + QStringLiteral(".velka-write-check-%1").arg(GetCurrentProcessId());
    const HANDLE file = CreateFileW(windows::nativePath(probe).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    return true;
}

}  // namespace

bool createDirForEveryone(const QString& folder) { return createFolder(folder, windows::everyoneSddl()); }

bool createPrivateDir(const QString& folder) {
    const QString sddl = windows::ownerOnlySddl();
    return !sddl.isEmpty() && createFolder(folder, sddl);
}

// The program's own folder, as the ERP's programs use theirs (a portable ERP folder), when
// this user may write it; else, for a program installed where users may not write (Program
// Files), "velkaconnector" in the user's application data folder (%APPDATA%).
DataFolder defaultDataFolder(const std::function<QString(const char* name)>& variable, const QString& programFolder) {
    if (isWritableFolder(programFolder)) return {programFolder, DataFolderSource::programFolder};
    const QString appData = QDir::fromNativeSeparators(variable("APPDATA"));
    if (!QDir::isAbsolutePath(appData)) return {programFolder, DataFolderSource::programFolder};
    return {absoluteFolder(appData + QStringLiteral("/velkaconnector")), DataFolderSource::userData};
}

}  // namespace velka
