// Every test process gives the embedded engine a lock folder of its own (FIREBIRD_LOCK), which the
// programs it starts inherit. The engine keeps its locks in shared memory under that folder; a
// process killed while it holds one (the crash, stop-signal and watchdog tests kill real
// processes) would otherwise leave every later embedded attachment on the machine waiting for
// it. A test never shares a database file with another test's processes, so nothing is lost by
// the separation. A lock folder set by the caller stands.
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

class PrivateEngineLockFolder {
public:
    PrivateEngineLockFolder() {
        if (std::getenv("FIREBIRD_LOCK") != nullptr) return;
        std::string pattern = (std::filesystem::temp_directory_path() / "velka-fblock-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) return;  // the engine's shared folder is used instead
        path_ = pattern;
        setenv("FIREBIRD_LOCK", path_.c_str(), 1);
    }
    ~PrivateEngineLockFolder() {
        if (path_.empty()) return;
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    PrivateEngineLockFolder(const PrivateEngineLockFolder&) = delete;
    PrivateEngineLockFolder& operator=(const PrivateEngineLockFolder&) = delete;

private:
    std::string path_;
};

const PrivateEngineLockFolder lockFolder;

}  // namespace
