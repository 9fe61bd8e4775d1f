/*
 * Builds Windows access lists from SDDL text and turns paths and error codes into the form the
 * system calls or a reader need. The text from ownerOnlySddl() or everyoneSddl() goes into a
 * SecurityDescriptor, whose attributes() is then handed to a creating call. That pointer refers
 * into the object, so the object must outlive the call.
 */
#include "util/windows_security.h"

#include <sddl.h>

#include <QDir>

namespace velka::windows {

SecurityDescriptor::SecurityDescriptor(const QString& sddl) {
    // An empty text, as ownerOnlySddl() gives on failure, ends here too, so attributes() returns
    // null.
    if (sddl.isEmpty() || !ConvertStringSecurityDescriptorToSecurityDescriptorW(
                              reinterpret_cast<LPCWSTR>(sddl.utf16()), SDDL_REVISION_1, &descriptor_, nullptr)) {
        descriptor_ = nullptr;
        return;
    }
    attributes_.nLength = sizeof attributes_;
    attributes_.lpSecurityDescriptor = descriptor_;
    attributes_.bInheritHandle = FALSE;
}

SecurityDescriptor::~SecurityDescriptor() {
    if (descriptor_) LocalFree(descriptor_);
}

QString ownerOnlySddl() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
    QString sid;
    DWORD size = 0;
    // The first call has no buffer and only reports the size: the SID lies behind the TOKEN_USER
    // struct in the same block.
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    QByteArray buffer(int(size), '\0');
    if (size > 0 && GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) {
        LPWSTR text = nullptr;
        if (ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text)) {
            sid = QString::fromWCharArray(text);
            LocalFree(text);
        }
    }
    CloseHandle(token);
    if (sid.isEmpty()) return {};
    // P: the folder's parents' entries are not inherited; OICI: what is made inside inherits.
    return QStringLiteral("D:P(A;OICI;FA;;;%1)(A;OICI;FA;;;SY)").arg(sid);
}

// The well-known identity of "Everyone" (S-1-1-0): its name differs with the language of the
// system, its identity does not.
QString everyoneSddl() { return QStringLiteral("D:(A;OICI;0x1fffff;;;WD)"); }

QString systemMessage(DWORD error) {
    LPWSTR text = nullptr;
    // The system allocates the text, hence the pointer's address as buffer and the LocalFree()
    // below. Inserts stay unexpanded because no arguments are passed.
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, error, 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
    QString message = length > 0 ? QString::fromWCharArray(text, int(length)).trimmed()
                                 : QStringLiteral("system error %1").arg(error);
    if (text) LocalFree(text);
    return message;
}

std::wstring nativePath(const QString& path) { return QDir::toNativeSeparators(path).toStdWString(); }

}  // namespace velka::windows
