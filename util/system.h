// Questions about the workstation: who is logged on, the computer's name, the Windows version
// and word size (on Linux always "not Windows"), and a folder every user may use. None raises
// but isWindows64; each reports failure through its result. The platform's answers are in
// system_posix.cpp and system_windows.cpp.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>

namespace velka {

// The login name of the process's user, or "Unknown" when the system cannot tell.
QString currentUserName();

// The host name up to its first dot, at most 15 characters; empty text when unknown.
QString localComputerName();

// The Windows version code: 8 for Windows Vista and later as the system reports itself to a
// program without a manifest, 0 on Linux (the code of "any other platform").
std::uint8_t windowsVersionCode();

// Whether the program runs under the 32-bit emulation of 64-bit Windows: false on Linux and for
// this 64-bit program. Raises Error("Invalid handle") when Windows cannot tell.
bool isWindows64();

// Creates `folder` (not its parents) readable, writable and searchable by every user (on
// Windows an access list giving "Everyone" full control, inherited inside). False when it
// cannot be created, including when it exists already.
bool createDirForEveryone(const QString& folder);

// Creates `folder` (not its parents) for the process's user only (0700 whatever the umask; on
// Windows an access list naming only the user and the system). False when it cannot be
// created, including when it exists already.
bool createPrivateDir(const QString& folder);

// Where the program keeps its settings and files, and which rule chose it.
enum class DataFolderSource {
    commandLine,    // --home
    environment,    // $VELKA_HOME
    serviceState,   // $STATE_DIRECTORY, the state folder systemd gives a service
    programFolder,  // the program's own folder: a portable ERP folder
    userData,       // $XDG_DATA_HOME/velkaconnector or ~/.local/share/velkaconnector (Windows:
                    // %APPDATA%\velkaconnector)
};

struct DataFolder {
    QString path;  // absolute, ending with "/"
    DataFolderSource source;
};

// The data folder by the first rule that applies: `home` (--home) when not empty; $VELKA_HOME;
// $STATE_DIRECTORY (its first folder when it lists several); then on Linux `programFolder` when
// this user may write it and it holds "settings.ini" already; the per-user data folder
// ($XDG_DATA_HOME when it is an absolute path, else $HOME/.local/share, followed by
// "velkaconnector"); `programFolder` when even that cannot be named. So an installed program
// never writes beside itself in /usr/bin. On Windows `programFolder` when this user may write
// it (the program in an ERP folder, or unpacked anywhere from the portable zip), else
// %APPDATA%\velkaconnector (installed under Program Files). `variable` reads the environment.
// Creates nothing; never raises.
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
