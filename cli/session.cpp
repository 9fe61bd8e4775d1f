#include "cli/session.h"

#include "util/errors.h"

namespace velka::cli {

using namespace Qt::Literals::StringLiterals;

namespace {

// The desktop program's command line: argument 1 "u", argument 7 the profile.
QStringList desktopArguments(const SessionOptions& options) {
    QStringList arguments(7);
    if (options.upgradeOk) arguments[0] = u"u"_s;
    arguments[6] = options.profile;
    return arguments;
}

}  // namespace

Session::Session(const SessionOptions& options, TerminalUi& ui) {
    dbs_ = std::make_unique<erp::Tdbs>(erp::StartupContext::system(ui, desktopArguments(options), options.home));
    dbs_->DataModuleCreate();

    erp::Tdbs& dbs = *dbs_;
    sync::ConnectorEnvironment env{dbs.cur, dbs.tempcur, dbs,
                                   dbs,     ui,          [&dbs](bool on) { dbs.setSqlMonitorActive(on); }};
    env.log = [&dbs](const QString& entry) { dbs.LogDisk.Log(dbs.user_ + u'|' + entry); };
    connector_ = std::make_unique<sync::Connector>(std::move(env));
}

Session::~Session() {
    connector_.reset();
    try {
        dbs_->DataModuleDestroy();
    } catch (const velka::Error& e) {
        std::fprintf(stderr, "error: the settings could not be written back at shutdown: %s\n",
                     e.message().toUtf8().constData());
    }
}

}  // namespace velka::cli
