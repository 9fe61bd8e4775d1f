#include "app/database_links.h"

#include "erp/erp_datasets.h"
#include "sync/connector.h"
#include "util/text.h"

namespace velka::app {

DatabaseLinks databaseLinksOf(const sync::Connector& connector) {
    const db::Connection& erp = connector.environment().erp.erpDatabase;
    DatabaseLinks links;
    links.erp = erp.params().connectString();
    links.erpConnected = erp.isConnected();
    if (!isBlank(connector.settings.posDatabasePath)) {
        links.pos = connector.posDatabase.params().connectString();
        // Before the first activation the connection has no database yet: name the setting's.
        if (links.pos.isEmpty()) links.pos = connector.settings.posDatabasePath;
    }
    links.posConnected = connector.posDatabase.isConnected();
    return links;
}

}  // namespace velka::app
