// Loading the Firebird client library file: dlopen on Linux (fb_client_library_posix.cpp),
// LoadLibrary on Windows (fb_client_library_windows.cpp). For fb_client.cpp only.
#pragma once

#include <QString>

namespace velka::db {

// The name of the client library asked for when the settings name none: "libfbclient.so.2" on
// Linux, "fbclient.dll" on Windows (found by the search of openClientLibrary).
QString defaultClientLibraryName();

struct LoadedLibrary {
    void* handle = nullptr;
    QString file;  // the file that was loaded (on Windows the one the search found)
};

// Loads `path`; the default name is searched for where the platform keeps its client. Raises
// DatabaseError naming the file (or the files tried) and the loader's reason.
LoadedLibrary openClientLibrary(const QString& path);

// The address of the function `name` in the library; null when it has none.
void* clientLibraryFunction(void* handle, const char* name);

void closeClientLibrary(void* handle);

}  // namespace velka::db
