/*
 * Tells whether a folder holds either of the ERP's two files. The names are appended to the folder
 * as plain text, so it must end in a slash: "/erp/" gives "/erp/settings.ini", but "/erp" would
 * give "/erpsettings.ini".
 */
#include "app/erp_folder_check.h"

#include <QDir>
#include <QFileInfo>

namespace velka::app {

using namespace Qt::Literals::StringLiterals;

QString missingErpFiles(const QString& folder) {
    if (QFileInfo::exists(folder + u"settings.ini"_s) || QFileInfo::exists(folder + u"dbs/main.fdb"_s)) return {};
    return u"The folder %1 holds no ERP files: neither settings.ini nor the database dbs/main.fdb.\r\r"
           "Start the program in the ERP's folder or set VELKA_HOME to that folder, or put a settings.ini "
           "there whose [DB] \"path\" names the ERP database. Until then no run can work; the window "
           "shows what is not connected."_s.arg(QDir::toNativeSeparators(folder));
}

}  // namespace velka::app
