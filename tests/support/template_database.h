// Fresh ERP and POS databases for tests, fast: creating one runs its whole script with a
// commit per statement (seconds), so each kind is created once per version of its script,
// kept in the build tree, and copied into place for every test that needs one.
#pragma once

#include "tests/support/erp_flavour.h"

#include <QString>

namespace velka::test {

enum class DatabaseKind { erp, pos };

// Copies a fresh database of `kind` to `path` (an embedded database file, owner read/write).
// Adds a test failure when it cannot.
void copyFreshDatabase(DatabaseKind kind, const QString& path);
// The same for an ERP database of `flavour` (DatabaseKind::erp is fullErp()).
void copyFreshErpDatabase(const ErpFlavour& flavour, const QString& path);

}  // namespace velka::test
