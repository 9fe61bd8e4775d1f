// `sync-docs --dry-run`, `sync-products --dry-run`: the run as it would be now, rolled back.
#include "cli/commands.h"
#include "cli/trust_commands.h"
#include "cli/with_session.h"
#include "util/fatal_error.h"

#include <cstdio>

namespace velka::cli {

using namespace Qt::Literals::StringLiterals;

// Runs the chosen preview inside one session, and the lambda hands the status from reportRun back
// to withSession as the result of the command.
int dryRun(const SessionOptions& options, TerminalUi& ui, DryRunKind kind, bool verbose) {
    return withSession(options, ui, PosConnection::connect, [&](Session& s) {
        // Without `verbose` this is an empty std::function, so the preview gets no callback to
        // report single changes to; with it, each line the preview passes in is printed behind
        // "would: ".
        const std::function<void(const QString&)> describe =
            verbose ? std::function<void(const QString&)>(
                          [](const QString& line) { printOut(u"would: "_s + line + u'\n'); })
                    : nullptr;
        ui.setStep(kind == DryRunKind::docs ? u"Sync docs (dry run)"_s : u"Sync products (dry run)"_s);
        const sync::RunSummary summary = kind == DryRunKind::docs ? s.connector().previewDocuments(describe)
                                                                  : s.connector().previewProducts(describe);
        const int code = reportRun(summary, ui);
        // A failed preview gets no such assurance, only what reportRun has told the user.
        if (summary.ok)
            printOut(u"Dry run: nothing was written; the ERP, the stamps and the held rows are as they were.\n"_s);
        return code;
    });
}

}  // namespace velka::cli
