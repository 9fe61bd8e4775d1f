#include "db/fb_client.h"

#include "db/database_error.h"
#include "db/fb_client_library.h"

#include <firebird/Interface.h>

#include <QHash>

namespace velka::db {

namespace {

using MasterEntry = Firebird::IMaster* (*)();

// Loaded libraries by the name they were asked for. A client library is never unloaded: its
// engine threads may outlive the last attachment, and unloading under them would crash.
QHash<QString, std::weak_ptr<FbClient>>& registry() {
    static QHash<QString, std::weak_ptr<FbClient>> loaded;
    return loaded;
}

}  // namespace

QString FbClient::libraryName(const QString& libraryPath) {
    return libraryPath.isEmpty() ? defaultClientLibraryName() : libraryPath;
}

std::shared_ptr<FbClient> FbClient::load(const QString& libraryPath) {
    const QString path = libraryName(libraryPath);
    if (auto existing = registry().value(path).lock()) return existing;

    const LoadedLibrary library = openClientLibrary(path);
    void* handle = library.handle;
    auto entry = reinterpret_cast<MasterEntry>(clientLibraryFunction(handle, "fb_get_master_interface"));
    if (!entry) {
        closeClientLibrary(handle);
        throw DatabaseError::layer(
            QStringLiteral("\"%1\" is not a Firebird client library: it has no fb_get_master_interface")
                .arg(library.file));
    }
    std::shared_ptr<FbClient> client(new FbClient);
    client->path_ = path;
    client->file_ = library.file;
    client->handle_ = handle;
    client->master_ = entry();
    if (!client->master_)
        throw DatabaseError::layer(QStringLiteral("\"%1\" gave no Firebird master interface").arg(path));
    client->provider_ = client->master_->getDispatcher();
    client->util_ = client->master_->getUtilInterface();
    registry().insert(path, client);
    // Keep every library loaded for the life of the process (see registry()).
    static std::vector<std::shared_ptr<FbClient>> keepAlive;
    keepAlive.push_back(client);
    return client;
}

FbClient::~FbClient() {
    if (provider_) provider_->release();
    // The library handle is deliberately not closed (see registry()).
}

}  // namespace velka::db
