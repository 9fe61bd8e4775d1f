#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include "util/shell_open.h"
#include "util/windows_security.h"

namespace velka {

// The shell opens the file with its verb "open": a program is started with the eight arguments,
// a document is opened by the program registered for its kind.
void shellOpenFile(const QString& fileName, const QStringList& arguments) {
    if (fileName.isEmpty()) return;
    const std::wstring file = windows::nativePath(fileName);
    const std::wstring parameters = shellParameterText(arguments).toStdWString();
    ShellExecuteW(nullptr, L"open", file.c_str(), parameters.c_str(), nullptr, SW_SHOWNORMAL);
}

}  // namespace velka
