// Child processes: exit codes, time limits, streams, hostile arguments.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "foundation/os_posix.h"
#include "support/fixtures.h"
#include "support/scoped.h"

using namespace qeltest;

using Clock = std::chrono::steady_clock;

namespace {

// Signal 0 sends nothing and only tests the id. An error other than ESRCH, such as a lack of
// permission, still means that the process exists. A zombie counts as existing too, so a false
// result proves the child was reaped.
bool pid_exists(int32_t pid) {
    return kill(pid, 0) == 0 || errno != ESRCH;
}

// Waits until our child `pid` has ended (a zombie, or already reaped), with
// a deadline: how soon a child ends depends on how busy the machine is.
bool ended(int32_t pid) {
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    const std::string stat_path = "/proc/" + std::to_string(pid) + "/stat";
    while (Clock::now() < deadline) {
        std::ifstream stat(stat_path);
        // The entry in /proc vanishes once the child has been reaped.
        if (!stat) return true;
        std::string line;
        std::getline(stat, line);
        // The state follows the parenthesised command name.
        const size_t close = line.rfind(')');
        // The name may itself contain spaces or parentheses, so the search is for the last one: in
        // "12 (a) b) Z 1" the state stands two characters after it.
        if (close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z') return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// Runs a program to its end, for at most 5 seconds, and returns its exit code. The wait also
// releases the handle. A failed start gives -1, the answer for a null handle.
int32_t run(const std::string& program, const std::vector<std::string>& args,
            const ChildStreams* io = nullptr) {
    ProcessHandle p = open_process(program, args, true, false, io);
    EXPECT_NE(p, nullptr) << program;
    return wait_for_process(p, 5000);
}

}  // namespace

TEST(Process, ExitCodesReachTheCaller) {
    // The last case has the shell kill itself with SIGTERM, signal 15, which is reported as 128 +
    // 15 = 143.
    struct Case {
        const char* program;
        std::vector<std::string> args;
        int32_t want;
    } const cases[] = {
        {"true", {}, 0},
        {"false", {}, 1},
        {"sh", {"-c", "exit 7"}, 7},
        {"/bin/sh", {"-c", "exit 255"}, 255},
        {"sh", {"-c", "kill -TERM $$"}, 128 + SIGTERM},
    };
    for (const auto& c : cases) {
        ProcessHandle p = open_process(c.program, c.args, true, false);
        ASSERT_NE(p, nullptr) << c.program;
        // No case expects -99, so a code that was never filled in shows up as a mismatch.
        int32_t code = -99;
        const auto deadline = Clock::now() + std::chrono::seconds(5);
        while (process_running(p, &code) && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        EXPECT_EQ(code, c.want) << c.program << " " << (c.args.empty() ? "" : c.args.back());
        // Asking again after the end is allowed, and the code pointer may be null.
        EXPECT_FALSE(process_running(p, nullptr));
        cleanup_process(p);
        EXPECT_EQ(p, nullptr);
    }
    EXPECT_FALSE(process_running(nullptr, nullptr));
}

TEST(Process, WaitTimesOutKillsAndReleases) {
    ProcessHandle p = open_process("sleep", {"10"}, true, false);
    ASSERT_NE(p, nullptr);
    // Copied now, because the wait releases the handle and sets p to null.
    const int32_t pid = p->pid;
    const auto start = Clock::now();
    // -2 means the time ran out, in contrast to the -1 given for a null handle below.
    EXPECT_EQ(wait_for_process(p, 1000), -2);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    EXPECT_GE(ms, 950);
    EXPECT_LT(ms, 5000) << "a loaded machine may add to the wait, never this much";
    EXPECT_EQ(p, nullptr);
    EXPECT_FALSE(pid_exists(pid)) << "the child is gone, not left as a zombie";
    EXPECT_EQ(wait_for_process(p, 10), -1);
}

TEST(Process, KillGivesExitCodeOne) {
    ProcessHandle p = open_process("sleep", {"10"}, true, false);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(process_running(p, nullptr));
    kill_process(p);
    int32_t code = -99;
    // No wait is needed here: the child has already ended when kill_process returns. The code is
    // 1, not the 128 plus signal number reported for a child that a signal ended from elsewhere.
    EXPECT_FALSE(process_running(p, &code));
    EXPECT_EQ(code, 1);
    // The handle stays valid after the kill; only the cleanup releases it.
    const int32_t pid = p->pid;
    cleanup_process(p);
    EXPECT_FALSE(pid_exists(pid));
    kill_process(nullptr);
    cleanup_process(p);
}

TEST(Process, ReleasedRunningChildIsReapedLater) {
    ProcessHandle p = open_process("sleep", {"0.1"}, true, false);
    ASSERT_NE(p, nullptr);
    const int32_t pid = p->pid;
    // Releasing the handle neither ends the child nor waits for it.
    cleanup_process(p);
    EXPECT_EQ(p, nullptr);
    ASSERT_TRUE(ended(pid));
    // Any later start reaps what has ended.
    EXPECT_EQ(run("true", {}), 0);
    // A zombie would still be found under this id, so this shows that starting another program
    // collected the earlier child.
    EXPECT_FALSE(pid_exists(pid));
}

TEST(Process, MissingProgramIsLoggedAndGivesNull) {
    LogSandbox log;
    EXPECT_EQ(open_process("no-such-program-qel", {"a", "b"}, true, false), nullptr);
    EXPECT_EQ(open_process("/nonexistent/prog", {}, true, false), nullptr);
    EXPECT_EQ(open_console_process("no-such-program-qel", {}), nullptr);
    EXPECT_TRUE(
        logged(log, "CreateProcess(no-such-program-qel, a b) failed: No such file or directory"))
        << log.log();
}

TEST(Process, HostileFileNameIsOneArgumentAndRunsNothing) {
    TempDir dir;
    InFolder here(dir.path());
    // Quotes, a redirection, a pipe and two command substitutions, any of which a shell would act
    // on. There is no slash, so the whole text is also a valid file name.
    const std::string name = "say \"hi\"; echo z > z | $(touch x) `touch y` 'q'";
    ChildStreams io;
    io.stdout_path = dir.file("out.txt");
    // printf repeats its format for each further argument, so a name split at its spaces would
    // come out with more than one "|".
    EXPECT_EQ(run("printf", {"%s|", name}, &io), 0);
    EXPECT_EQ(read_text(dir.file("out.txt")), name + "|");
    EXPECT_EQ(run("touch", {name}), 0);
    EXPECT_TRUE(file_exists(dir.file(name)));
    EXPECT_FALSE(file_exists(dir.file("x")));
    EXPECT_FALSE(file_exists(dir.file("y")));
    EXPECT_FALSE(file_exists(dir.file("z")));
    size_t entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) entries += e.exists();
    EXPECT_EQ(entries, 2u) << "only out.txt and the file named by the whole argument";
}

TEST(Process, StreamsGoWhereAsked) {
    TempDir dir;
    write_file(dir.file("in.txt"), std::string_view("line one\nline two\n"));
    ChildStreams io;
    io.stdin_path = dir.file("in.txt");
    io.stdout_path = dir.file("out.txt");
    EXPECT_EQ(run("cat", {}, &io), 0);
    EXPECT_EQ(read_text(dir.file("out.txt")), "line one\nline two\n");

    ChildStreams err;
    err.stdout_path = dir.file("o.txt");
    err.stderr_path = dir.file("e.txt");
    EXPECT_EQ(run("sh", {"-c", "echo out; echo err >&2; exit 3"}, &err), 3);
    EXPECT_EQ(read_text(dir.file("o.txt")), "out\n");
    EXPECT_EQ(read_text(dir.file("e.txt")), "err\n");

    // Without a path, standard input is empty rather than the player's own.
    ChildStreams quiet;
    quiet.stdout_path = dir.file("n.txt");
    // cat ends at once because its input is empty; reading from a terminal, it would wait until
    // the limit.
    EXPECT_EQ(run("cat", {}, &quiet), 0);
    EXPECT_EQ(read_text(dir.file("n.txt")), "");
}

TEST(Process, ChildInheritsNoOtherDescriptor) {
    TempDir dir;
    const int fd =
        open(dir.file("held.txt").c_str(), O_WRONLY | O_CREAT, 0600);  // no close-on-exec
    // Below 3 it would be one of the standard streams, which the child does have.
    ASSERT_GE(fd, 3);
    const std::string probe = "test -e /proc/self/fd/" + std::to_string(fd);
    EXPECT_EQ(run("sh", {"-c", probe}), 1);
    // The same probe on a descriptor that must be open. It shows that the 1 above means the
    // descriptor is missing, not that the probe itself fails.
    EXPECT_EQ(run("sh", {"-c", "test -e /proc/self/fd/1"}), 0);
    close(fd);
}

TEST(Process, OwnIdAndPaths) {
    EXPECT_EQ(get_process_id(), static_cast<int32_t>(getpid()));
    EXPECT_EQ(get_process_path(get_process_id()),
              std::filesystem::read_symlink("/proc/self/exe").string());

    ProcessHandle p = open_process("true", {}, true, false);
    ASSERT_NE(p, nullptr);
    const int32_t pid = p->pid;
    EXPECT_EQ(wait_for_process(p, 5000), 0);
    EXPECT_EQ(get_process_path(pid), "");
    EXPECT_EQ(get_process_path(-5), "");

    // An ended child that is not yet reaped has no image any more.
    ProcessHandle z = open_process("true", {}, true, false);
    ASSERT_NE(z, nullptr);
    // Waits for the child to end without reaping it, so its id is still taken but there is no
    // program behind it.
    ASSERT_TRUE(ended(z->pid));
    LogSandbox log;
    EXPECT_EQ(get_process_path(z->pid), "");
    EXPECT_TRUE(logged(log, "may have crashed")) << log.log();
    // Asking for the path must not reap the child, so its exit code can still be fetched.
    EXPECT_EQ(wait_for_process(z, 1000), 0);
}

TEST(Process, ConsoleProcessSharesTheTerminalStreams) {
    TempDir dir;
    // The child's standard input is the player's own, not /dev/null.
    ProcessHandle p = open_console_process(
        "sh", {"-c", "test /proc/self/fd/0 -ef /proc/" + std::to_string(getpid()) + "/fd/0"});
    ASSERT_NE(p, nullptr);
    // The -ef test compares device and inode, so exit code 0 means that both descriptors lead to
    // the same file.
    EXPECT_EQ(wait_for_process(p, 5000), 0);
}
