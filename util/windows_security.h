// Access lists for the folders and files the program makes on Windows, where the modes 0600 and
// 0700 of the Linux build become an access list that only names the user the process runs as
// (and the system account, which backups and the indexer use). For util's *_windows.cpp files.
#pragma once

#include <windows.h>

#include <QString>

namespace velka::windows {

// A security descriptor made from an SDDL text, freed with the object. Empty when the text is
// not valid (then `attributes()` gives null: the system's default access).
class SecurityDescriptor {
public:
    explicit SecurityDescriptor(const QString& sddl);
    ~SecurityDescriptor();
    SecurityDescriptor(const SecurityDescriptor&) = delete;
    SecurityDescriptor& operator=(const SecurityDescriptor&) = delete;

    SECURITY_ATTRIBUTES* attributes() { return descriptor_ ? &attributes_ : nullptr; }

private:
    PSECURITY_DESCRIPTOR descriptor_ = nullptr;
    SECURITY_ATTRIBUTES attributes_{};
};

// The SDDL of a folder or file only the process's user (and the system) may use, inherited by
// what is made inside a folder. Empty text when the user's identity cannot be read.
QString ownerOnlySddl();

// The SDDL of a folder every user may fully use, inherited by what is made inside it.
QString everyoneSddl();

// The system's text for an error code of GetLastError().
QString systemMessage(DWORD error);

// `path` with "\" separators, as the system calls take it.
std::wstring nativePath(const QString& path);

}  // namespace velka::windows
