#include "db/fb_client.h"

#include "db/database_error.h"

#include <firebird/Interface.h>

#include <dlfcn.h>
#include <QHash>

namespace velka::db {

namespace {

using MasterEntry = Firebird::IMaster* (*)();

const char* const kDefaultLibrary = "libfbclient.so.2";

// Loaded libraries by the name they were asked for. A client library is never unloaded: its
// engine threads may outlive the last attachment, and unloading under them would crash.
QHash<QString, std::weak_ptr<FbClient>>& registry() {
    static QHash<QString, std::weak_ptr<FbClient>> loaded;
    return loaded;
}

}  // namespace

std::shared_ptr<FbClient> FbClient::load(const QString& libraryPath) {
    const QString path = libraryPath.isEmpty() ? QString::fromLatin1(kDefaultLibrary) : libraryPath;
    if (auto existing = registry().value(path).lock()) return existing;

    dlerror();
    void* handle = dlopen(path.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* reason = dlerror();
        throw DatabaseError::layer(QStringLiteral("Cannot load the Firebird client library \"%1\": %2")
                                       .arg(path, QString::fromLocal8Bit(reason ? reason : "unknown reason")));
    }
    auto entry = reinterpret_cast<MasterEntry>(dlsym(handle, "fb_get_master_interface"));
    if (!entry) {
        dlclose(handle);
        throw DatabaseError::layer(
            QStringLiteral("\"%1\" is not a Firebird client library: it has no fb_get_master_interface").arg(path));
    }
    std::shared_ptr<FbClient> client(new FbClient);
    client->path_ = path;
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
