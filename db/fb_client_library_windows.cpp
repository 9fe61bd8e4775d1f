#include <windows.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include "db/database_error.h"
#include "db/fb_client_library.h"

namespace velka::db {

namespace {

// The folder of the Firebird installation the registry names (the installer of the Firebird
// server and client records its default instance there), with "\" at its end; empty when none.
QString registeredFirebirdFolder() {
    wchar_t folder[MAX_PATH * 2];
    DWORD size = sizeof folder;
    const LSTATUS status = RegGetValueW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Firebird Project\\Firebird Server\\Instances",
                                        L"DefaultInstance", RRF_RT_REG_SZ, nullptr, folder, &size);
    if (status != ERROR_SUCCESS) return {};
    QString path = QString::fromWCharArray(folder);
    if (!path.endsWith(QLatin1Char('\\'))) path += QLatin1Char('\\');
    return path;
}

QString programFolder() {
    std::wstring path(32768, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
    const QString file = QString::fromWCharArray(path.data(), int(length));
    return file.left(file.lastIndexOf(QLatin1Char('\\')) + 1);
}

// Where the client is looked for when the settings name none: beside the program (a portable
// ERP folder carries its own), in the Firebird installation (Firebird 3 and later keep it in
// the installation's folder, 2.5 in its "bin"), then by the system's search (the system
// folder, PATH).
QStringList candidates() {
    const QString name = defaultClientLibraryName();
    QStringList files{programFolder() + name};
    if (const QString firebird = registeredFirebirdFolder(); !firebird.isEmpty())
        files << firebird + name << firebird + QStringLiteral("bin\\") + name;
    files << name;
    return files;
}

// Loads one file; with a folder, the libraries it needs are looked for in its folder first.
HMODULE load(const QString& file, QString& reason) {
    const std::wstring name = QDir::toNativeSeparators(file).toStdWString();
    const bool hasFolder = file.contains(QLatin1Char('\\')) || file.contains(QLatin1Char('/'));
    const HMODULE module = LoadLibraryExW(name.c_str(), nullptr, hasFolder ? LOAD_WITH_ALTERED_SEARCH_PATH : 0);
    if (!module) {
        LPWSTR text = nullptr;
        const DWORD error = GetLastError();
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, error, 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
        reason = text ? QString::fromWCharArray(text).trimmed() : QStringLiteral("system error %1").arg(error);
        if (text) LocalFree(text);
    }
    return module;
}

}  // namespace

QString defaultClientLibraryName() { return QStringLiteral("fbclient.dll"); }

LoadedLibrary openClientLibrary(const QString& path) {
    QString reason;
    if (path != defaultClientLibraryName()) {
        if (const HMODULE module = load(path, reason)) return {module, path};
        throw DatabaseError::layer(
            QStringLiteral("Cannot load the Firebird client library \"%1\": %2").arg(path, reason));
    }
    QStringList tried;
    for (const QString& file : candidates()) {
        if (file.contains(QLatin1Char('\\')) && !QFileInfo::exists(file)) continue;
        if (const HMODULE module = load(file, reason)) return {module, file};
        tried << QStringLiteral("%1 (%2)").arg(file, reason);
    }
    if (tried.isEmpty()) tried << defaultClientLibraryName();
    throw DatabaseError::layer(
        QStringLiteral("Cannot load the Firebird client library: tried %1. Install the Firebird client for "
                       "Windows (64-bit), put fbclient.dll beside the program, or name the file in [DB] library "
                       "of settings.ini.")
            .arg(tried.join(QStringLiteral(", "))));
}

void* clientLibraryFunction(void* handle, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name));
}

void closeClientLibrary(void* handle) { FreeLibrary(static_cast<HMODULE>(handle)); }

}  // namespace velka::db
