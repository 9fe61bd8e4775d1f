// Questions about the workstation: who is logged on, the computer's name, the Windows version
// and word size (always "not Windows" here), and a folder every user may use. None raises;
// each reports failure through its result.
#pragma once

#include <QString>
#include <cstdint>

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

}  // namespace velka
