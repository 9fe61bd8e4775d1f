#include "cli/terminal_ui.h"

#include "cli/graceful_stop.h"

#include <unistd.h>
#include <QCoreApplication>
#include <QTextStream>

namespace velka::cli {

using namespace Qt::Literals::StringLiterals;

namespace {

void writeLine(std::FILE* out, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), out);
    std::fflush(out);
}

}  // namespace

TerminalUi::TerminalUi(std::FILE* out) : out_(out), terminal_(isatty(fileno(out)) != 0) {}

void TerminalUi::showWaitPanel(const QString& caption, int max, int position) {
    Q_UNUSED(caption);
    max_ = max;
    position_ = position;
    visible_ = true;
    startShown_ = false;
    endShown_ = false;
    draw(true);
}

void TerminalUi::advanceWaitPanel() {
    ++position_;
    draw(position_ == max_);
}

void TerminalUi::hideWaitPanel() {
    if (visible_ && terminal_ && max_ > 0) writeLine(out_, u"\n"_s);
    visible_ = false;
    max_ = 0;
}

void TerminalUi::processEvents() { QCoreApplication::processEvents(); }

// A bar redrawn in place on a terminal at most ten times a second; otherwise a line at the
// start and at the end of each step, so that a pipe, a cron mail or the journal stays short.
void TerminalUi::draw(bool force) {
    if (!visible_ || max_ <= 0 || quiet_) return;
    const int shown = std::min(position_, max_);
    if (terminal_) {
        if (!force && lastDraw_.isValid() && lastDraw_.elapsed() < 100) return;
        lastDraw_.start();
        constexpr int width = 40;
        const int filled = static_cast<int>(static_cast<qint64>(shown) * width / max_);
        // "\x1b[K" clears what a longer line drawn before left on the right.
        writeLine(out_, u"\r%1 [%2%3] %4/%5\x1b[K"_s.arg(step_.leftJustified(18))
                            .arg(QString(filled, u'#'))
                            .arg(QString(width - filled, u'.'))
                            .arg(shown)
                            .arg(max_));
    } else if (!progressOnlyOnTerminal_) {
        if (!startShown_) writeLine(out_, u"%1: %2 rows to go through\n"_s.arg(step_).arg(max_));
        if (shown == max_ && !endShown_) writeLine(out_, u"%1: %2 of %3 done\n"_s.arg(step_).arg(shown).arg(max_));
        startShown_ = true;
        endShown_ = shown == max_;
    }
}

void TerminalUi::message(Icon icon, const QString& text) {
    if (quiet_ && icon == Icon::information) return;
    const QString label = icon == Icon::error ? u"error"_s : icon == Icon::warning ? u"warning"_s : u"note"_s;
    line(icon, label + u": "_s + text);
}

void TerminalUi::line(Icon icon, const QString& text) {
    QString body = text;
    body.replace(u"\r\n"_s, u"\n"_s);
    body.replace(u'\r', u'\n');
    if (journal_) {
        // Every line carries the priority, or the journal files the rest as information.
        const QString priority = icon == Icon::error ? u"<3>"_s : icon == Icon::warning ? u"<4>"_s : u"<6>"_s;
        body = priority + body.split(u'\n').join(u'\n' + priority);
    }
    writeLine(stderr, body + u"\n"_s);
}

bool TerminalUi::cancelRequested() const { return stopRequested(); }

Ui::Answer TerminalUi::question(const QString& text, Answer defaultAnswer) {
    const bool yesDefault = defaultAnswer == Answer::yes;
    if (!isatty(STDIN_FILENO)) return defaultAnswer;
    writeLine(stderr, text + (yesDefault ? u" [Y/n] "_s : u" [y/N] "_s));
    QTextStream in(stdin);
    const QString reply = in.readLine().trimmed().toLower();
    if (reply.isEmpty()) return defaultAnswer;
    return reply.startsWith(u'y') ? Answer::yes : Answer::no;
}

}  // namespace velka::cli
