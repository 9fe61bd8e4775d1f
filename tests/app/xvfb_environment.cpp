/*
 * Starts an X server, a window manager and a tray host as child processes, then builds the
 * QApplication that connects to them. Googletest calls SetUp once before the tests and TearDown
 * once after them, and the order inside both matters: server, environment variables, helpers,
 * application, and the reverse on the way out. Without Xvfb nothing is started, and the reason is
 * left in a string that the tests read through the accessor at the end.
 */
#include "tests/app/xvfb_environment.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <memory>
#include <vector>

namespace velka::test {

namespace {

QString skipReason;

// Polls every 20 ms and asks once more after the deadline, so a condition that came true during
// the last sleep still counts.
bool waitFor(const std::function<bool()>& done, int ms) {
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired()) QThread::msleep(20);
    return done();
}

class XvfbEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty()) {
            skipReason = QStringLiteral("Xvfb is not installed (scripts/install-deps.sh installs it)");
            return;
        }
        // A display no other server (another test process, a desktop) holds.
        int display = 60 + static_cast<int>(getpid() % 200);
        // Either the socket or the lock file marks a number as taken. The starting point depends
        // on the process id, so parallel test programs tend to begin apart: pid 4321 gives 60 +
        // 121 = 181.
        while (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(display)) ||
               QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(display)))
            ++display;
        const QString name = QStringLiteral(":%1").arg(display);
        start(xvfb, {name, QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1024x768x24"),
                     QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        const QString socket = QStringLiteral("/tmp/.X11-unix/X%1").arg(display);
        ASSERT_TRUE(waitFor([&] { return QFile::exists(socket); }, 10000)) << "Xvfb did not start on " << display;
        // Set before the helpers start, because child processes inherit these variables, and
        // before the QApplication, which picks its platform plugin when it is constructed.
        qputenv("DISPLAY", name.toLatin1());
        qputenv("QT_QPA_PLATFORM", "xcb");

        for (const char* tool : {"openbox", "trayer"}) {
            const QString path = QStandardPaths::findExecutable(QString::fromLatin1(tool));
            ASSERT_FALSE(path.isEmpty()) << tool << " is not installed (scripts/install-deps.sh installs it)";
        }
        start(QStandardPaths::findExecutable(QStringLiteral("openbox")), {QStringLiteral("--sm-disable")});
        start(QStandardPaths::findExecutable(QStringLiteral("trayer")),
              {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"), QStringLiteral("right"),
               QStringLiteral("--widthtype"), QStringLiteral("request"), QStringLiteral("--height"),
               QStringLiteral("24"), QStringLiteral("--SetDockType"), QStringLiteral("true")});
        QThread::msleep(300);  // the window manager and the tray take their selections

        app_ = std::make_unique<QApplication>(argc_, argv_);
    }

    void TearDown() override {
        // The application goes first, while its X server still runs; the reverse loop then ends
        // Xvfb last, after the programs that are its clients.
        app_.reset();
        for (auto it = processes_.rbegin(); it != processes_.rend(); ++it) {
            (*it)->terminate();
            if (!(*it)->waitForFinished(3000)) (*it)->kill();
            (*it)->waitForFinished(3000);
        }
        processes_.clear();
    }

private:
    void start(const QString& program, const QStringList& arguments) {
        auto process = std::make_unique<QProcess>();
        process->setStandardOutputFile(QProcess::nullDevice());
        process->setStandardErrorFile(QProcess::nullDevice());
        process->start(program, arguments);
        ASSERT_TRUE(process->waitForStarted(5000)) << program.toStdString();
        processes_.push_back(std::move(process));
    }

    // QApplication keeps referring to argc and argv for its whole life, so they are members,
    // declared before app_ and therefore destroyed after it.
    int argc_ = 1;
    char name_[24] = "velka-xvfb-test";
    char* argv_[2] = {name_, nullptr};
    std::vector<std::unique_ptr<QProcess>> processes_;
    std::unique_ptr<QApplication> app_;
};

// Runs during static initialisation, so the environment is registered before the tests start;
// googletest takes ownership of the object.
[[maybe_unused]] const auto* const environment = ::testing::AddGlobalTestEnvironment(new XvfbEnvironment);

}  // namespace

const QString& xvfbSkipReason() { return skipReason; }

}  // namespace velka::test
