// The running-copy counter, with real processes as the copies: each copy is a child process
// that counts up or down on command, and a copy that crashes is killed outright.
#include "util/instance_count.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QUuid>
#include <algorithm>
#include <csignal>
#include <memory>
#include <vector>

#include "tests/util/system_environment_guard.h"

namespace velka {
namespace {

// One copy of the program: a child process that obeys 'u' (count up), 'd' (count down) and
// 'x' (end) and answers each count with the new value.
class Copy {
public:
    // Two pipes join parent and child: commands go down one and counts come back on the other. The
    // child spends its whole life inside this constructor and leaves through _exit, so it never
    // returns into the test body or runs the fixture's destructor, which would remove the block
    // under the other copies.
    explicit Copy(const QString& blockName) {
        int toChild[2];
        int toParent[2];
        if (pipe(toChild) != 0 || pipe(toParent) != 0) ADD_FAILURE() << "pipe";
        pid_ = fork();
        if (pid_ == 0) {
            close(toChild[1]);
            close(toParent[0]);
            char command = 0;
            // End of file would also stop the loop, but it needs every write end of the pipe
            // closed, and copies forked later inherit the parent's end. The explicit 'x' does not
            // depend on that.
            while (read(toChild[0], &command, 1) == 1 && command != 'x') {
                const std::int32_t count =
                    adjustInstanceCount(blockName, command == 'u' ? InstanceCountStep::up : InstanceCountStep::down);
                if (write(toParent[1], &count, sizeof count) != sizeof count) break;
            }
            _exit(0);
        }
        // Closing the child's ends here, before any later copy is forked, leaves the child as the
        // sole writer of its answers. If it dies, answer() reads end of file and reports a failure
        // instead of blocking.
        close(toChild[0]);
        close(toParent[1]);
        commands_ = toChild[1];
        answers_ = toParent[0];
    }
    // end() has to run before the descriptors close, because it still writes 'x' to the child.
    ~Copy() {
        end();
        close(commands_);
        close(answers_);
    }

    std::int32_t up() { return send('u'); }
    // Counting up in two halves, so that several copies can be asked before any answers.
    void askUp() { (void)!write(commands_, "u", 1); }
    // Blocks until the child has counted. When the read fails the result stays -1, which matches
    // no expected count.
    std::int32_t answer() {
        std::int32_t count = -1;
        if (read(answers_, &count, sizeof count) != sizeof count) ADD_FAILURE() << "the copy did not answer";
        return count;
    }
    std::int32_t down() { return send('d'); }
    // Setting pid_ to -1 makes a second call, such as the destructor's, return at once. Otherwise
    // it would write to a pipe without a reader, and SIGPIPE would end the test program.
    void end() {
        if (pid_ <= 0) return;
        const char command = 'x';
        (void)!write(commands_, &command, 1);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    // SIGKILL cannot be caught, so the child gets no chance to count down. The wait ensures that
    // the process is gone before the next copy counts.
    void crash() {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    std::int32_t send(char command) {
        if (write(commands_, &command, 1) != 1) ADD_FAILURE() << "the copy does not listen";
        return answer();
    }

    pid_t pid_ = -1;
    int commands_ = -1;
    int answers_ = -1;
};

class InstanceCountTest : public ::testing::Test {
protected:
    // The copies are locals of the test body, so they have ended by the time the fixture removes
    // the block. The random name keeps tests and parallel runs apart.
    ~InstanceCountTest() override { removeInstanceCountBlock(block_); }
    QString block_ = QStringLiteral("/velka-test-") + QUuid::createUuid().toString(QUuid::Id128);
};

TEST_F(InstanceCountTest, CopiesStartedOneAfterTheOtherGetOneAndTwoAndAnEndedCopyLeavesTheCount) {
    Copy first(block_);
    Copy second(block_);
    EXPECT_EQ(first.up(), 1);
    EXPECT_EQ(second.up(), 2);
    EXPECT_EQ(first.down(), 1);
    first.end();
    Copy third(block_);
    // The first copy had counted down before it ended, so only the second is counted and the third
    // becomes number 2.
    EXPECT_EQ(third.up(), 2);
    EXPECT_EQ(second.down(), 1);
    EXPECT_EQ(third.down(), 0);
}

TEST_F(InstanceCountTest, ACopyThatCrashedIsNotCountedAnyMore) {
    Copy survivor(block_);
    Copy crashing(block_);
    EXPECT_EQ(survivor.up(), 1);
    EXPECT_EQ(crashing.up(), 2);
    crashing.crash();
    Copy next(block_);
    // The survivor and the new copy make 2; a crashed copy that still counted would make it 3.
    EXPECT_EQ(next.up(), 2);
}

TEST_F(InstanceCountTest, ACopyCountsDownOnlyWhatItCountedUp) {
    Copy counted(block_);
    Copy never(block_);
    EXPECT_EQ(counted.up(), 1);
    // This copy never counted up, so its step down reports the survivor's 1 unchanged; a plain
    // decrement would give 0.
    EXPECT_EQ(never.down(), 1);
    EXPECT_EQ(counted.down(), 0);
    EXPECT_EQ(counted.down(), 0);
}

TEST_F(InstanceCountTest, CopiesStartingAtTheSameMomentGetDistinctNumbers) {
    constexpr int kCopies = 8;
    std::vector<std::unique_ptr<Copy>> copies;
    for (int i = 0; i < kCopies; ++i) copies.push_back(std::make_unique<Copy>(block_));
    // All eight commands go out before any answer is read, so the children can compete for the
    // block. Calling up() in turn would make them count one after another.
    for (auto& copy : copies) copy->askUp();
    std::vector<int> numbers;
    for (auto& copy : copies) numbers.push_back(copy->answer());
    // Which copy gets which number is left to scheduling. After sorting, the numbers must be
    // exactly 1 to 8, and a lost update would show up as a duplicate.
    std::sort(numbers.begin(), numbers.end());
    for (int i = 0; i < kCopies; ++i) EXPECT_EQ(numbers[static_cast<size_t>(i)], i + 1);
}

TEST_F(InstanceCountTest, ABlockThatCannotBeOpenedGivesZero) {
    EXPECT_EQ(adjustInstanceCount(QStringLiteral("/no/slashes/allowed/inside"), InstanceCountStep::up), 0);
}

TEST(AdjustInstanceCount, UsesTheBlockOfTheProgramFileAndTheUser) {
    test::SystemEnvironmentGuard env;
    const QString program = QStringLiteral("/opt/velka-test-") + QUuid::createUuid().toString(QUuid::Id128) +
                            QStringLiteral("/velkaconnector");
    env->programFilePath = [&] { return program; };
    const QString block = instanceCountBlockName(program, getuid());
    // Everything here happens in one process, which may count up more than once: 1 by the derived
    // name, 2 by the explicit one, then back to 1 and 0.
    EXPECT_EQ(adjustInstanceCount(InstanceCountStep::up), 1);
    EXPECT_EQ(adjustInstanceCount(block, InstanceCountStep::up), 2);  // the same block
    EXPECT_EQ(adjustInstanceCount(InstanceCountStep::down), 1);
    EXPECT_EQ(adjustInstanceCount(InstanceCountStep::down), 0);
    removeInstanceCountBlock(block);
}

TEST(InstanceCountBlockName, IsTheProgramPathWithoutSeparatorsPerUser) {
    EXPECT_EQ(instanceCountBlockName(QStringLiteral("/opt/velka/velkaconnector"), 1000),
              QStringLiteral("/velka.1000.optvelkavelkaconnector"));
    const QString longPath = QLatin1Char('/') + QString(300, QLatin1Char('a'));
    const QString name = instanceCountBlockName(longPath, 0);
    // The path has 301 characters, more than a file name may hold on Linux (255), so it must be
    // shortened, and the prefix with the user number must survive that.
    EXPECT_LE(name.size(), 255);
    EXPECT_TRUE(name.startsWith(QStringLiteral("/velka.0.")));
}

}  // namespace
}  // namespace velka
