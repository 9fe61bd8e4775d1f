// The count of running copies of this program, shared by the copies of one user through a
// small block of shared memory. Nothing raises: a block that cannot be used gives 0 and changes
// nothing.
//
// Linux (instance_count_posix.cpp): a block of POSIX shared memory lists each live copy's
// process with its share of the count, and every call drops the copies that have ended, so a
// copy that crashed never leaves the count wrong. A file lock on the block keeps simultaneous
// calls of several copies apart.
//
// Windows (instance_count_windows.cpp): a named block of 8 bytes backed by the paging file, in
// the logon session's name space, holds the count at byte 4, changed by atomic steps. Each
// copy keeps it mapped until it ends; the system discards it with the last copy.
#pragma once

#include <sys/types.h>  // uid_t

#include <QString>
#include <cstdint>

namespace velka {

enum class InstanceCountStep { up, down };

// Counts this copy of the program file up or down by one and returns the new count of all live
// copies: the first copy started gets 1, a second one started while it runs 2. A copy counts
// down only what it counted up. 0 when the block cannot be used.
std::int32_t adjustInstanceCount(InstanceCountStep step);

// The same on the block named `blockName` (instanceCountBlockName).
std::int32_t adjustInstanceCount(const QString& blockName, InstanceCountStep step);

#ifdef _WIN32
// The block of a program file: its full path with every "\" removed
// ("C:\Apps\velkaconnector.exe" gives "C:Appsvelkaconnector.exe").
QString instanceCountBlockName(const QString& programFilePath);
#else
// The block of a program file for one user: the program's full path without its "/"
// separators, behind a prefix with the user id ("/velka.1000.optvelkavelkaconnector"); a name
// too long for the system uses a hash of the path instead.
QString instanceCountBlockName(const QString& programFilePath, uid_t uid);

// Removes the block from the system (the live copies keep working on the old one).
void removeInstanceCountBlock(const QString& blockName);
#endif

}  // namespace velka
