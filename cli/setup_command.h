// `setup`: the data folder's ERP and POS databases, asked for on a terminal or given as options,
// tested, written into settings.ini and velka.ini, then the installation's checks.
#pragma once

#include "cli/session.h"

#include <QString>
#include <map>

namespace velka::cli {

struct SetupOptions {
    // The values given on the command line, by option name ("--erp-server", "--pos-database" ...).
    std::map<QString, QString> values;
    bool passwordsFromStdin = false;  // line 1 the ERP password, line 2 the POS password
    QString erpPasswordVariable;      // the environment variable holding the ERP password
    QString posPasswordVariable;
};

// 0 when both databases opened, the files were written and no installation check failed; 1 when
// a database did not open (nothing written), a value was wrong or a check failed.
int setup(const SessionOptions& options, TerminalUi& ui, const SetupOptions& setupOptions);

}  // namespace velka::cli
