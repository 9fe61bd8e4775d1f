// The commands of velkaconnector-cli. Each returns the process exit code: 0 when it succeeded,
// 1 when a run or the start-up failed (the message says what to do).
#pragma once

#include "cli/session.h"
#include "tools/pos_generator.h"

namespace velka::cli {

enum CliExit : int { ok = 0, failed = 1, usage = 64 };

int syncDocs(const SessionOptions& options, TerminalUi& ui);
int syncProducts(const SessionOptions& options, TerminalUi& ui);
int resetSync(const SessionOptions& options, TerminalUi& ui, bool assumeYes);
// Runs the two timers of "velka.ini" until SIGINT or SIGTERM, which end it after the current run.
int watch(const SessionOptions& options, TerminalUi& ui);
// Creates a demo ERP and POS database with generated data in `folder` (kept when present),
// points the settings at them and runs Sync products and Sync docs.
int demo(const QString& folder, TerminalUi& ui, const tools::PosDataOptions& data = {});

}  // namespace velka::cli
