/*
 * Starts a program with fork and execv, collects its output through one pipe and reaps it with
 * wait4, which yields the exit status and the resource usage together. The order of the steps
 * matters: the argument array is built before the fork, the pipe is read to its end, and only then
 * is the child waited for.
 */
#include "tools/benchmark/child_process.h"

#include "util/errors.h"

#include <QElapsedTimer>
#include <QFileInfo>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <vector>

namespace velka::bench {

ChildResult runChild(const QString& program, const QStringList& arguments) {
    if (!QFileInfo(program).isExecutable())
        throw Error(QStringLiteral("The program %1 does not exist or cannot run: build it first.").arg(program));

    std::vector<QByteArray> storage;
    storage.push_back(program.toLocal8Bit());
    for (const QString& a : arguments) storage.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    // These pointers refer to the buffers held in storage, so storage must be complete before this
    // loop and stay unchanged until execv.
    for (QByteArray& s : storage) argv.push_back(s.data());
    argv.push_back(nullptr);

    int pipeFds[2];
    if (pipe(pipeFds) != 0) throw Error(QStringLiteral("Cannot create a pipe for %1.").arg(program));

    QElapsedTimer clock;
    clock.start();
    const pid_t pid = fork();
    if (pid < 0) {
        close(pipeFds[0]);
        close(pipeFds[1]);
        throw Error(QStringLiteral("Cannot start %1.").arg(program));
    }
    if (pid == 0) {
        dup2(pipeFds[1], STDOUT_FILENO);
        dup2(pipeFds[1], STDERR_FILENO);
        close(pipeFds[0]);
        close(pipeFds[1]);
        execv(argv[0], argv.data());
        // Reached only when execv fails: the caller then sees exit code 127, and _exit skips the
        // exit handlers inherited from the parent.
        _exit(127);
    }
    // As long as the parent held a write end, read would never report end of file.
    close(pipeFds[1]);

    // The output is read while the child runs, so a full pipe never stalls it.
    QByteArray output;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
        if (n > 0)
            output.append(buffer, n);
        else if (n == 0 || errno != EINTR)
            break;
    }
    close(pipeFds[0]);

    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    ChildResult result;
    result.wallSeconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    result.peakRssKb = usage.ru_maxrss;
    // User time of 1.6 s and system time of 0.7 s add up as 1 + 1300000 / 1e6 = 2.3.
    result.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                        static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.output = QString::fromLocal8Bit(output);
    return result;
}

}  // namespace velka::bench
