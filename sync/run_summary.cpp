#include "sync/run_summary.h"

namespace velka::sync {

using namespace Qt::Literals::StringLiterals;

QString RunSummary::toText() const {
    QString text = u"%1: %2 in %3 s\n"_s.arg(run, ok ? u"done"_s : cancelled ? u"stopped"_s : u"FAILED"_s)
                       .arg(static_cast<double>(durationMs) / 1000.0, 0, 'f', 1);
    for (const ImportSummary& import : imports) {
        text += u"  %1: %2 read, %3 created, %4 updated, %5 skipped\n"_s.arg(import.name)
                    .arg(import.read)
                    .arg(import.created)
                    .arg(import.updated)
                    .arg(import.skipped);
        for (const auto& [reason, count] : import.skipReasons)
            text += u"    skipped %1: %2\n"_s.arg(count).arg(reason);
        for (const auto& [reason, count] : import.notes)
            text += u"    incomplete %1: %2\n"_s.arg(count).arg(reason);
    }
    if (!ok) text += u"  error: %1\n"_s.arg(error);
    return text;
}

}  // namespace velka::sync
