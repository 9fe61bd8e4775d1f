/*
 * Turns command-line options into the core's start-up options and ties the running core to the
 * life of a Session, which starts it when built and shuts it down when destroyed.
 */
#include "cli/session.h"

#include "util/errors.h"

#include <cstdio>

namespace velka::cli {

erp::StartupOptions startupOptions(const SessionOptions& options, TerminalUi& ui) {
    erp::StartupOptions startup;
    startup.ui = &ui;
    startup.dataFolder = options.home;
    startup.profile = options.profile;
    startup.upgradeCheck = options.upgradeOk ? erp::UpgradeCheck::off : erp::UpgradeCheck::on;
    return startup;
}

Session::Session(const SessionOptions& options, TerminalUi& ui)
    : core_(std::make_unique<sync::CoreSession>(startupOptions(options, ui))) {
    // If this throws, ~Session does not run, so shutDown is not called; only the core object
    // itself is destroyed.
    core_->start();
}

Session::~Session() {
    // An exception leaving a destructor would end the program, so a failed write-back is reported
    // on stderr instead.
    try {
        core_->shutDown();
    } catch (const velka::Error& e) {
        std::fprintf(stderr, "error: the settings could not be written back at shutdown: %s\n",
                     e.message().toUtf8().constData());
    }
}

}  // namespace velka::cli
