// `sync-docs --dry-run`, `sync-products --dry-run`: the run as it would be now, rolled back.
#include "cli/trust_commands.h"
#include "cli/with_session.h"
#include "erp/process_exit.h"

#include <cstdio>

namespace velka::cli {

using namespace Qt::Literals::StringLiterals;

namespace {

void printOut(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

}  // namespace

int dryRun(const SessionOptions& options, TerminalUi& ui, DryRunKind kind, bool verbose) {
    return withSession(options, ui, PosConnection::connect, [&](Session& s) {
        const std::function<void(const QString&)> describe =
            verbose ? std::function<void(const QString&)>(
                          [](const QString& line) { printOut(u"would: "_s + line + u'\n'); })
                    : nullptr;
        ui.setStep(kind == DryRunKind::docs ? u"Sync docs (dry run)"_s : u"Sync products (dry run)"_s);
        const sync::RunSummary summary = kind == DryRunKind::docs ? s.connector().previewDocuments(describe)
                                                                  : s.connector().previewProducts(describe);
        printOut(summary.toText());
        if (summary.ok) {
            printOut(u"Dry run: nothing was written; the ERP, the stamps and the held rows are as they were.\n"_s);
            return int(CliExit::ok);
        }
        ui.message(Ui::Icon::error, u"%1 failed: %2"_s.arg(summary.run, summary.error));
        if (summary.lostDatabase == sync::LostDatabase::erp) return int(erp::ExitCode::databaseLost);
        return int(CliExit::failed);
    });
}

}  // namespace velka::cli
