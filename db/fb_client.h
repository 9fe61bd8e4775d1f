// A Firebird client library loaded at run time (dlopen, LoadLibrary on Windows), and its master
// interface.
// One instance per library file, shared by every connection that names that file; the
// library stays loaded as long as one connection holds it.
#pragma once

#include <QString>
#include <memory>

namespace Firebird {
class IMaster;
class IProvider;
class IUtil;
}  // namespace Firebird

namespace velka::db {

class FbClient {
public:
    // Loads `libraryPath` (empty: libraryName()). Raises DatabaseError naming the file and the
    // loader's reason when it is not a Firebird client library.
    static std::shared_ptr<FbClient> load(const QString& libraryPath);

    // The name a client is loaded by: `libraryPath`, or when empty the platform's client
    // ("libfbclient.so.2"; on Windows "fbclient.dll", looked for beside the program, in the
    // Firebird installation the registry names, then by the system's search).
    static QString libraryName(const QString& libraryPath);

    ~FbClient();
    FbClient(const FbClient&) = delete;
    FbClient& operator=(const FbClient&) = delete;

    // The name it was loaded by (libraryName()) and the file that was loaded.
    const QString& path() const { return path_; }
    const QString& file() const { return file_; }
    Firebird::IMaster* master() const { return master_; }
    Firebird::IProvider* provider() const { return provider_; }
    Firebird::IUtil* util() const { return util_; }

private:
    FbClient() = default;
    QString path_;
    QString file_;
    void* handle_ = nullptr;
    Firebird::IMaster* master_ = nullptr;
    Firebird::IProvider* provider_ = nullptr;
    Firebird::IUtil* util_ = nullptr;
};

}  // namespace velka::db
