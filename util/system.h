// Questions about the workstation: who is logged on, the computer's name, the Windows version
// and word size (always "not Windows" here), and a folder every user may use. None raises;
// each reports failure through its result.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>

namespace velka {

// The login name of the process's user, or "Unknown" when the system cannot tell.
QString CurrentUserName();

// The host name up to its first dot, at most 15 characters; empty text when unknown.
QString LocalComputerName();

// The Windows version code: 0, the code of "any other platform".
std::uint8_t WindowsVersionCode();

// Whether a 32-bit program runs on 64-bit Windows: false, this is not Windows.
bool IsWindows64();

// Creates `folder` (not its parents) readable, writable and searchable by every user.
// False when it cannot be created, including when it exists already.
bool CreateDirForEveryone(const QString& folder);

// Creates `folder` (not its parents) for the process's user only (0700, whatever the umask).
// False when it cannot be created, including when it exists already.
bool CreatePrivateDir(const QString& folder);

// Where the program keeps its settings and files, and which rule chose it.
enum class DataFolderSource {
    commandLine,    // --home
    environment,    // $VELKA_HOME
    serviceState,   // $STATE_DIRECTORY, the state folder systemd gives a service
    programFolder,  // the program's own folder: a portable ERP folder
    userData,       // $XDG_DATA_HOME/velkaconnector or ~/.local/share/velkaconnector
};

struct DataFolder {
    QString path;  // absolute, ending with "/"
    DataFolderSource source;
};

// The data folder by the first rule that applies: `home` (--home) when not empty; $VELKA_HOME;
// $STATE_DIRECTORY (its first folder when it lists several); `programFolder` when this user may
// write it and it holds "settings.ini" already; the per-user data folder ($XDG_DATA_HOME when it
// is an absolute path, else $HOME/.local/share, followed by "velkaconnector"); `programFolder`
// when even that cannot be named. So an installed program never writes beside itself in
// /usr/bin. `variable` reads the environment. Creates nothing; never raises.
DataFolder chooseDataFolder(const QString& home, const std::function<QString(const char* name)>& variable,
                            const QString& programFolder);

// Makes what a fresh service or user data folder lacks: the folder with its parents, its
// "personal/" folder (each new one 0700) and the ERP's search groups (writeSearchGroups). A
// folder named by --home or VELKA_HOME is never made, but one that exists is completed the same
// way. The program folder is left as it is (a portable ERP folder has its own layout). Never
// raises: what cannot be made is reported by the first use of it, with the file's name.
void prepareDataFolder(const DataFolder& folder);

// Writes "language/search.txt" under `folder` when it is missing: the word groups of the ERP's
// searches (each line stands for every form of a Greek vowel), a file of every ERP installation
// that the start-up reads. An existing file is left as it is. Raises FileError when it cannot be
// written.
void writeSearchGroups(const QString& folder);

}  // namespace velka
