/*
 * Turns the run history, the held rows and the state of the database links into the lines, banner
 * and button texts of the status box. The owner calls refresh() with a StatusInputs snapshot; it
 * derives the data folder, reads held rows and runs, has them judged into one KindStatus per kind,
 * and hands these to the text builders. The builders return rich text and escape what they insert,
 * so their results go to the labels unchanged. refresh() also lets the monitor judge the states
 * again, and state changes leave through the alerted signal. showHeld() uses the folder set by
 * refresh(), so a refresh has to come first.
 */
#include "app/status_area.h"

#include "app/held_window.h"
#include "history/held_list.h"
#include "history/run_description.h"
#include "sync/run_recorder.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "monitor/run_monitor.h"
#include "sync/monitor_settings.h"

namespace velka::app {

using namespace Qt::Literals::StringLiterals;
using history::RunKind;
using history::RunOutcome;

namespace {

// The labels are fixed to rich text, so plain text from runs, settings or errors must be escaped
// before it is set on them.
QLabel* newLine(const QString& name, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    label->setTextFormat(Qt::RichText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// Cuts at the first carriage return or line feed, whichever comes first, so "A\rB" gives "A". A
// text that begins with a line break gives an empty line.
QString firstLine(const QString& text) {
    QString line = text.section(u'\r', 0, 0).section(u'\n', 0, 0).trimmed();
    constexpr int longest = 110;
    // The limit includes the dots: 200 characters become 107 plus "...", while exactly 110 stay
    // whole.
    if (line.size() > longest) line = line.left(longest - 3) + u"..."_s;
    return line;
}

// Returns markup, not plain text: the caller must insert it without escaping, or the span tags
// would show.
QString outcomeWords(const history::RunRecord& run) {
    switch (run.outcome) {
    case RunOutcome::succeeded: return u"succeeded"_s;
    case RunOutcome::failed: return u"<span style=\"color:#b00000\"><b>failed</b></span>"_s;
    case RunOutcome::stopped: return u"stopped"_s;
    case RunOutcome::interrupted: return u"<span style=\"color:#b00000\"><b>never ended</b></span>"_s;
    case RunOutcome::refused: return u"refused"_s;
    case RunOutcome::running: return u"running"_s;
    }
    return {};
}

}  // namespace

// Both times are converted to local time before the dates are compared, so "today" means the
// user's day even when a caller passes UTC. A time from another day gets its date but no year and
// no seconds.
QString shortTime(const QDateTime& time, const QDateTime& now) {
    const QDateTime local = time.toLocalTime();
    if (local.date() == now.toLocalTime().date()) return local.toString(u"HH:mm:ss"_s);
    return local.toString(u"dd/MM HH:mm"_s);
}

StatusArea::StatusArea(QWidget* parent) : QGroupBox(u"Status"_s, parent) {
    setObjectName(u"status_area"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 4, 8, 6);
    column->setSpacing(3);
    docsLine = newLine(u"status_docs"_s, this);
    productsLine = newLine(u"status_products"_s, this);
    connectionLine = newLine(u"status_connection"_s, this);
    column->addWidget(docsLine);
    column->addWidget(productsLine);
    column->addWidget(connectionLine);
    column->addStretch(1);

    buttonRow = new QHBoxLayout;
    buttonRow->setSpacing(4);
    historyButton = new QPushButton(u"History..."_s, this);
    historyButton->setObjectName(u"history_button"_s);
    historyButton->setAutoDefault(false);
    buttonRow->addWidget(historyButton);
    heldButton = new QPushButton(u"Held..."_s, this);
    heldButton->setObjectName(u"held_button"_s);
    heldButton->setAutoDefault(false);
    connect(heldButton, &QPushButton::clicked, this, &StatusArea::showHeld);
    buttonRow->addWidget(heldButton);
    verifyButton = new QPushButton(u"Verify..."_s, this);
    verifyButton->setObjectName(u"verify_button"_s);
    verifyButton->setAutoDefault(false);
    buttonRow->addWidget(verifyButton);
    checksButton = new QPushButton(u"Check installation..."_s, this);
    checksButton->setObjectName(u"checks_button"_s);
    checksButton->setAutoDefault(false);
    buttonRow->addWidget(checksButton);
    buttonRow->addStretch(1);
    banner = newLine(u"status_banner"_s, this);
    // Undoes the wrapping that newLine() turns on, so the banner stays on one line beside the
    // buttons.
    banner->setWordWrap(false);
    banner->setStyleSheet(
        u"QLabel { background: #fde8e8; color: #b00000; border: 1px solid #b00000; padding: 1px 6px; }"_s);
    banner->hide();
    buttonRow->addWidget(banner);
    column->addLayout(buttonRow);

    // The second callback captures `this`; as the scope is a member of this widget, it is
    // destroyed together with it.
    monitoring_ = std::make_unique<monitor::MonitorScope>(
        [](const QString& warning) { qWarning("%s", qPrintable(warning)); },
        [this](const monitor::StateChange& change) {
            const history::KindStatus& k = change.status;
            // Any state other than ok is announced with its own name and reason; a return to ok is
            // announced as "works again".
            const bool problem = k.state != history::KindState::ok;
            Q_EMIT alerted(
                u"%1 %2"_s.arg(sync::runTitle(k.kind), problem ? history::nameOf(k.state) : u"works again"_s),
                problem ? k.reason : u"The last run succeeded."_s, problem);
        });
}

// Defined here, where the monitor headers are included, because the unique_ptr needs the complete
// MonitorScope to delete it.
StatusArea::~StatusArea() = default;

// Keeps the first line of each import's counts and joins them with "; ". No imports give an empty
// string.
QString StatusArea::countsText(const std::vector<history::ImportCounts>& imports) {
    QStringList parts;
    for (const history::ImportCounts& i : imports)
        parts << history::countsText(i, QString(), QString()).section(u'\n', 0, 0);
    return parts.join(u"; "_s);
}

// An empty result means there is nothing to warn about, and refresh() hides the banner on it.
QString StatusArea::bannerText(const std::vector<history::KindStatus>& kinds) {
    QStringList parts;
    for (const history::KindStatus& k : kinds) {
        // A kind that has never run is no warning. bannerDetail() applies the same test, so the
        // tooltip explains exactly the kinds the banner names.
        if (k.healthy() || k.state == history::KindState::never) continue;
        QString part = u"%1 %2"_s.arg(sync::runTitle(k.kind), history::nameOf(k.state));
        // With 3 held rows the part ends in " (3)"; other states carry no count.
        if (k.state == history::KindState::held) part += u" (%1)"_s.arg(k.heldRows);
        parts << part;
    }
    return parts.isEmpty() ? QString() : u"<b>%1</b>"_s.arg(parts.join(u" · "_s).toHtmlEscaped());
}

QString StatusArea::bannerDetail(const std::vector<history::KindStatus>& kinds) {
    QStringList lines;
    for (const history::KindStatus& k : kinds)
        if (!k.healthy() && k.state != history::KindState::never)
            lines << u"%1: %2"_s.arg(sync::runTitle(k.kind), k.reason);
    return lines.join(u"\n"_s);
}

void StatusArea::showHeld() {
    // Created on first use as a child of this widget and then reused; the refresh below brings its
    // rows up to date at each opening.
    if (!heldWindow_) heldWindow_ = new HeldWindow(dataFolder_, this);
    heldWindow_->refresh();
    heldWindow_->show();
    heldWindow_->raise();
}

QString StatusArea::kindText(const history::KindStatus& status, const QDateTime& nextRun) {
    const QDateTime now = QDateTime::currentDateTime();
    QString text = u"<b>%1</b>: "_s.arg(sync::runTitle(status.kind).toHtmlEscaped());
    // A run in progress takes precedence over the last run, whose outcome, counts and error are
    // then left out.
    if (status.inProgress) {
        text += u"running now"_s;
    } else if (!status.lastRun) {
        text += u"no run yet"_s;
    } else {
        const history::RunRecord& run = *status.lastRun;
        text += u"last run %1 %2"_s.arg(shortTime(run.started, now), outcomeWords(run));
        if (run.finished()) text += u" in "_s + history::durationText(run);
    }
    // An invalid nextRun stands for a kind without a timer, which is how refresh() passes a kind
    // missing from the timed runs.
    text += nextRun.isValid() ? u"; next timed run %1"_s.arg(shortTime(nextRun, now)) : u"; timer off"_s;
    if (status.lastRun && !status.inProgress) {
        const history::RunRecord& run = *status.lastRun;
        if (!run.imports.empty()) text += u"<br>"_s + countsText(run.imports).toHtmlEscaped();
        // The error is cut to its first line before escaping; the other way round, the cut could
        // split an entity such as "&amp;".
        if (run.outcome == RunOutcome::failed && !run.error.isEmpty())
            text += u"<br><span style=\"color:#b00000\">%1</span>"_s.arg(firstLine(run.error).toHtmlEscaped());
    }
    return text;
}

QString StatusArea::connectionText(const StatusInputs& inputs) {
    // Without links nothing is known about the connections; the empty text makes refresh() hide
    // the line unless the history has a problem to report.
    if (!inputs.links) return {};
    const DatabaseLinks& links = *inputs.links;
    const QString file = inputs.settingsFile.toHtmlEscaped();
    QString erp = links.erpConnected ? u"<b>ERP</b> %1"_s.arg(links.erp.toHtmlEscaped())
                                     : u"<b>ERP</b> <span style=\"color:#b00000\">not connected</span> "
                                       "(check [DB] \"path\" in settings.ini)"_s;
    // An empty POS name is tested first, so a database that was never set gets advice on setting
    // it instead of a failed connection.
    QString pos;
    if (links.pos.isEmpty())
        pos =
            u"<b>POS</b> <span style=\"color:#b00000\">no database set</span>: set \"dbdatabase\" (and "
            "\"dbserver\" for a server) in %1"_s.arg(file);
    else if (links.posConnected)
        pos = u"<b>POS</b> %1"_s.arg(links.pos.toHtmlEscaped());
    else
        pos =
            u"<b>POS</b> %1 <span style=\"color:#b00000\">not connected</span>: check \"dbserver\", "
            "\"dbport\", \"dbdatabase\", \"dbusername\", \"dbpassword\" in %2"_s.arg(links.pos.toHtmlEscaped(), file);
    QString text = erp + u"<br>"_s + pos;
    if (!inputs.connectionProblem.isEmpty())
        text +=
            u"<br><span style=\"color:#b00000\">%1</span>"_s.arg(firstLine(inputs.connectionProblem).toHtmlEscaped());
    return text;
}

void StatusArea::refresh(const StatusInputs& inputs) {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Set before anything else because the settings, the held rows, the monitor and showHeld() all
    // use it. absolutePath() ends without a slash, so one is added: "/data/runs.db" gives
    // "/data/".
    dataFolder_ = QFileInfo(inputs.historyFile).absolutePath() + u"/"_s;
    history::StatusSettings settings;
    try {
        settings = sync::monitorSettings(dataFolder_).status;
    } catch (const velka::Error&) {
        // velka.ini unreadable: the connection line says so; judge without timers.
    }
    std::vector<history::KindStatus> kinds;
    QString problem;
    std::vector<history::WaitingRow> held;
    try {
        held = history::waitingRows(dataFolder_);
        // A missing history file is treated as no runs yet, not as an error; held rows still count
        // in that case.
        if (QFileInfo::exists(inputs.historyFile)) {
            const history::RunHistory history(inputs.historyFile, history::RunHistory::Access::readOnly);
            kinds = history::statusOf(history, held, settings, now);
        } else {
            kinds = history::statusWithoutRuns(held, settings, now);
        }
    } catch (const velka::Error& e) {
        problem = e.message();
        // After a failed read the kinds are judged from no runs and no held rows, so the lines
        // below are still filled; the error itself goes to the connection line.
        kinds = history::statusWithoutRuns({}, settings, now);
    }
    const QString warning = bannerText(kinds);
    banner->setText(warning);
    banner->setToolTip(bannerDetail(kinds));
    banner->setVisible(!warning.isEmpty());
    // A kind turns stale with time alone: each refresh judges the states again for the alerts.
    if (monitoring_ && QFileInfo::exists(inputs.historyFile)) monitoring_->monitor().check(dataFolder_);
    // The cast picks a definite integer overload of arg(). Three held rows give "Held (3)...".
    heldButton->setText(held.empty() ? u"Held..."_s : u"Held (%1)..."_s.arg(static_cast<qsizetype>(held.size())));
    for (const history::KindStatus& status : kinds) {
        // Looked up with find() because the inputs are const and a kind may have no entry.
        const auto next = inputs.nextTimedRun.find(status.kind);
        const QDateTime nextRun = next == inputs.nextTimedRun.end() ? QDateTime() : next->second;
        // Only these two kinds have a line of their own; the banner above covers whatever kinds
        // the status functions return.
        if (status.kind == RunKind::syncDocs) docsLine->setText(kindText(status, nextRun));
        if (status.kind == RunKind::syncProducts) productsLine->setText(kindText(status, nextRun));
    }
    // A history problem is appended after the link texts, with a line break only when there is
    // text before it. It also makes the line visible when no links were given.
    QString connection = connectionText(inputs);
    if (!problem.isEmpty())
        connection += (connection.isEmpty() ? QString() : u"<br>"_s) +
                      u"The run history cannot be read: %1"_s.arg(firstLine(problem).toHtmlEscaped());
    connectionLine->setText(connection);
    connectionLine->setVisible(!connection.isEmpty());
}

}  // namespace velka::app
