// The commands that tell what the connector did and would do, and whether an installation can
// run it: `verify` (POS orders against their ERP documents), `doctor` (the installation's
// checks) and the dry runs of `sync-docs` and `sync-products`. Each returns the exit code.
#pragma once

#include "cli/session.h"

#include <QDate>

namespace velka::cli {

// verify: 0 everything matches; 1 (ExitCode::failed) something differs; 6 (ExitCode::notCompared)
// the comparison could not be made; the start-up codes of the session (2 to 5) as for every command.

struct VerifyOptions {
    QDate from;  // the first day
    QDate to;    // the last day, not before `from`
    bool json = false;
};
int verify(const SessionOptions& options, TerminalUi& ui, const VerifyOptions& verifyOptions);

// sync-docs --dry-run, sync-products --dry-run: the summary of the run as it would be now (and
// with `verbose` a line per customer, order or item it would write), everything rolled back;
// exit codes as the real run's.
enum class DryRunKind { docs, products };
int dryRun(const SessionOptions& options, TerminalUi& ui, DryRunKind kind, bool verbose);

// doctor: prints each check with OK, WARN or FAIL and its fix (as JSON with `json`); 0 when no
// check failed, 1 when one did. Never ends the process on a start-up failure: it is a check.
int doctor(const SessionOptions& options, TerminalUi& ui, bool json);

}  // namespace velka::cli
