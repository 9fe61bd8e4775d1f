// The first start on a folder that is no ERP folder (no settings.ini, no database beside it):
// one message that says what is missing and what to do, instead of an error of every start-up
// step that meets the missing files.
#pragma once

#include <QString>

namespace velka::app {

// Empty when `folder` (ending with "/") has the ERP's settings.ini or its database
// dbs/main.fdb; otherwise the message for the user.
QString missingErpFiles(const QString& folder);

}  // namespace velka::app
