/*
 * Opens the client file with dlopen, looks functions up in it with dlsym and closes it, reporting
 * a failed load as a DatabaseError that carries the loader's reason.
 */
#include <dlfcn.h>

#include "db/database_error.h"
#include "db/fb_client_library.h"

namespace velka::db {

QString defaultClientLibraryName() { return QStringLiteral("libfbclient.so.2"); }

// The default name is found by the dynamic loader's own search (ld.so.conf, LD_LIBRARY_PATH).
LoadedLibrary openClientLibrary(const QString& path) {
    // Clears an error left by an earlier dl call, so that the reason read below is this dlopen's
    // own.
    dlerror();
    void* handle = dlopen(path.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* reason = dlerror();
        throw DatabaseError::layer(QStringLiteral("Cannot load the Firebird client library \"%1\": %2")
                                       .arg(path, QString::fromLocal8Bit(reason ? reason : "unknown reason")));
    }
    return {handle, path};
}

void* clientLibraryFunction(void* handle, const char* name) { return dlsym(handle, name); }

void closeClientLibrary(void* handle) { dlclose(handle); }

}  // namespace velka::db
