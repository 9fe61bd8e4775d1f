// What the system helpers ask the machine: the user and host names, the program file, where
// the process table lives and which program opens documents. systemEnvironment() starts with
// the real answers; tests replace single members to pin them. Process-wide and not
// thread-safe: change it at start-up or in a test. No member raises.
#pragma once

#include <QString>
#include <functional>

namespace velka {

struct SystemEnvironment {
    std::function<QString()> loginName;        // the process's user; empty when unknown
    std::function<QString()> hostName;         // the machine's host name; empty when unknown
    std::function<QString()> programFilePath;  // full path of the running program file
    QString procRoot;                          // the process table ("/proc")
    QString documentOpener;                    // opens a document with its usual program

    static SystemEnvironment real();
};

SystemEnvironment& systemEnvironment();

}  // namespace velka
