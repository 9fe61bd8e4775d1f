#include "app/database_links.h"

#include "erp/erp_datasets.h"
#include "sync/connector.h"
#include "util/text.h"

namespace velka::app {

DatabaseLinks databaseLinksOf(const sync::Connector& connector) {
    const erp::ErpDatasets& erp = connector.environment().erp;
    DatabaseLinks links;
    links.erp = erp.connectString();
    links.erpConnected = erp.isConnected();
    if (!isBlank(connector.settings.posDatabasePath)) {
        links.pos = connector.posConnectString();
        // Before the first activation the connection has no database yet: name the setting's.
        if (links.pos.isEmpty()) links.pos = connector.settings.posDatabasePath;
    }
    links.posConnected = connector.posConnected();
    return links;
}

}  // namespace velka::app
