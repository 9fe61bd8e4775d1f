// Which ERP and POS databases the connector is connected to, as the window's status area shows
// them. Read from the one sync::Connector of the program; reads state only, never connects.
#pragma once

#include <QString>

namespace velka::sync {
class Connector;
}

namespace velka::app {

struct DatabaseLinks {
    QString erp;  // the ERP database's connect string
    bool erpConnected = false;
    QString pos;  // the POS database's connect string; empty when "dbdatabase" is not set
    bool posConnected = false;
};

DatabaseLinks databaseLinksOf(const sync::Connector& connector);

}  // namespace velka::app
