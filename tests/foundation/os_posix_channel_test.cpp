// The editor channel over a real Unix-domain socket: both ends in this
// process, the editor's end being the server.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "foundation/os_posix.h"
#include "support/fixtures.h"
#include "support/scoped.h"

using namespace qeltest;

using Clock = std::chrono::steady_clock;

namespace {

// A connected pair: editor (server) and player (client).
struct Link {
    // Members are built in this order and destroyed in reverse, after the destructor body has
    // closed both ends, so the folder outlives the socket inside it. It must also stay above name,
    // whose initializer uses it.
    TempDir dir;
    std::string name = dir.file("chan.sock");
    IPCChannel editor = nullptr;
    IPCChannel player = nullptr;

    Link() {
        // One thread plays both ends, so the order matters. The server must be listening before
        // the client connects, and the client's connection waits in the queue until the third call
        // accepts it. Accepting before the client opens would only run out the 1000 ms.
        EXPECT_TRUE(channel_open_server(editor, name));
        EXPECT_TRUE(channel_open_client(player, name));
        EXPECT_TRUE(channel_wait_for_client_connection(editor, 1000));
    }
    // A test may already have closed either end, by hand or through an error, so closing has to be
    // harmless on a channel that is already closed.
    ~Link() {
        channel_close(player);
        channel_close(editor);
    }
};

sockaddr_un unix_address(const std::string& path) {
    // Zeroing the whole address guarantees the terminator: strncpy copies at most one byte less
    // than sun_path holds, and the last byte stays 0.
    sockaddr_un addr = {};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    return addr;
}

// The steady clock never jumps back. The result is cut to whole milliseconds, so 99.9 ms counts as
// 99.
long long ms_since(Clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
}

}  // namespace

TEST(Channel, EmptyChannelAnswersAtOnce) {
    Link link;
    // Filled beforehand, so the check below proves that a read finding nothing clears the string
    // instead of leaving it alone.
    std::string line = "stale";
    const auto start = Clock::now();
    EXPECT_FALSE(channel_input_line(link.player, line));
    EXPECT_FALSE(channel_input_line(link.editor, line));
    EXPECT_LT(ms_since(start), 1000) << "no waiting, even on a loaded machine";
    EXPECT_EQ(line, "");
    // A false return has two meanings, and the handle tells them apart: still set means nothing
    // has arrived, null means the channel was closed.
    EXPECT_NE(link.player, nullptr) << "nothing waiting is not an error";
}

TEST(Channel, LinesComeBackWholeAndOneAtATime) {
    Link link;
    const std::string long_line(1200, 'L');
    // Each case sends raw bytes in one write and lists the lines expected back, in order and
    // without their newline. The explicit length 5 in the last case keeps the NUL inside the text;
    // without it the string would end after "a".
    struct Case {
        const char* what;
        std::string sent;
        std::vector<std::string> want;
    } const cases[] = {
        {"long line", long_line + "\n", {long_line}},
        {"two lines together",
         "V QELMARIN,4\nG /games/x.rpg\n",
         {"V QELMARIN,4", "G /games/x.rpg"}},
        {"carriage return kept", "M file.gen\r\n", {"M file.gen\r"}},
        {"empty line", "\n", {""}},
        {"bytes kept as they are",
         std::string("a\0b\xE9\xFF", 5) + "\n",
         {std::string("a\0b\xE9\xFF", 5)}},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(channel_write(link.editor, c.sent.data(), c.sent.size())) << c.what;
        // A read on an empty channel returns at once instead of waiting, so the bytes get a moment
        // to arrive.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // With two lines in one write, the first read must return only "V QELMARIN,4" and keep the
        // rest for the second.
        for (const auto& want : c.want) {
            std::string line;
            EXPECT_TRUE(channel_input_line(link.player, line)) << c.what;
            EXPECT_EQ(line, want) << c.what;
        }
        // One read more than there are lines: the final newline must not produce an extra empty
        // line.
        std::string rest = "x";
        EXPECT_FALSE(channel_input_line(link.player, rest)) << c.what;
        EXPECT_EQ(rest, "") << c.what;
    }
    // The other direction, one write per line.
    ASSERT_TRUE(channel_write_line(link.player, "Q "));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::string reply;
    EXPECT_TRUE(channel_input_line(link.editor, reply));
    EXPECT_EQ(reply, "Q ");
}

TEST(Channel, PartOfALineWaitsForTheRest) {
    Link link;
    // The 7 bytes are one whole line, "CM 3" and its newline, followed by the first two bytes of
    // the next.
    ASSERT_TRUE(channel_write(link.editor, "CM 3\nPA", 7));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::string line;
    ASSERT_TRUE(channel_input_line(link.player, line));
    EXPECT_EQ(line, "CM 3");
    // The thread uses link by reference and must be joined before link goes away. Up to the join
    // there are only EXPECT checks, because an ASSERT returning early would destroy a joinable
    // thread and end the program.
    std::thread late([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        channel_write(link.editor, "L 2\n", 4);
    });
    const auto start = Clock::now();
    // Unlike on an empty channel, this read blocks: "PA" is already held, so it waits for the
    // newline.
    EXPECT_TRUE(channel_input_line(link.player, line));
    // The writer sleeps 150 ms, but may have begun before start was taken, so the bound leaves 50
    // ms of slack.
    EXPECT_GE(ms_since(start), 100);
    late.join();
    EXPECT_EQ(line, "PAL 2");
}

TEST(Channel, PeerGoneClosesTheChannel) {
    {
        Link link;
        channel_close(link.editor);
        LogSandbox log;
        // The failed write must come back as an ordinary error, since an unhandled SIGPIPE would
        // end the test process. "CM 1" and its newline make the 5 bytes named in the log.
        EXPECT_FALSE(channel_write_line(link.player, "CM 1"));
        EXPECT_EQ(link.player, nullptr);
        EXPECT_TRUE(logged(log, "channel_write error (closing) (wrote 0 of 5): ")) << log.log();
        // The failed write has set the handle to null, and both writing and reading must answer
        // false on it.
        EXPECT_FALSE(channel_write_line(link.player, "again"));
        std::string line;
        EXPECT_FALSE(channel_input_line(link.player, line));
        channel_close(link.player);  // closing a closed channel does nothing
    }
    {
        // Lines that arrived before the end are still delivered.
        Link link;
        ASSERT_TRUE(channel_write_line(link.editor, "last"));
        channel_close(link.editor);
        LogSandbox log;
        std::string line;
        EXPECT_TRUE(channel_input_line(link.player, line));
        EXPECT_EQ(line, "last");
        // The end of the stream is met only here, once the buffered line has been handed out, and
        // that is what closes the channel.
        EXPECT_FALSE(channel_input_line(link.player, line));
        EXPECT_EQ(link.player, nullptr);
        EXPECT_TRUE(logged(log, "error (closing)")) << log.log();
    }
    {
        // A line cut off by the end is not passed on as if whole.
        Link link;
        ASSERT_TRUE(channel_write(link.editor, "trunc", 5));
        channel_close(link.editor);
        LogSandbox log;
        std::string line;
        EXPECT_FALSE(channel_input_line(link.player, line));
        EXPECT_EQ(line, "");
        EXPECT_EQ(link.player, nullptr);
        EXPECT_TRUE(logged(log, "pipe read error (closing): ")) << log.log();
    }
}

TEST(Channel, PeerCheckAllowsOnlyThisUser) {
    const uint32_t me = static_cast<uint32_t>(geteuid());
    // Flipping bit 15 gives an id that differs in one high bit, such as 33768 for 1000, which a
    // comparison of only the low bits would let through. The last entry switches to 0 when the
    // tests themselves run as 65534, so it always names another user.
    const struct {
        uint32_t uid;
        bool want;
    } cases[] = {
        {me, true}, {me + 1, false}, {me ^ 0x8000u, false}, {65534u == me ? 0u : 65534u, false}};
    for (const auto& c : cases) EXPECT_EQ(channel_peer_uid_allowed(c.uid), c.want) << c.uid;
}

TEST(Channel, ServerEndIsOwnerOnlyAndTidiesUp) {
    TempDir dir;
    const std::string name = dir.file("editor.sock");
    IPCChannel editor = nullptr;
    ASSERT_TRUE(channel_open_server(editor, name));
    struct stat st;
    // lstat looks at the path itself, so a symbolic link leading to a socket would not pass.
    ASSERT_EQ(lstat(name.c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    {
        LogSandbox log;
        const auto start = Clock::now();
        EXPECT_FALSE(channel_wait_for_client_connection(editor, 200));
        // The wait is 200 ms; the bound is a little lower to allow for rounding and timer
        // differences.
        EXPECT_GE(ms_since(start), 180);
        EXPECT_TRUE(logged(log, "timeout while waiting for channel connection")) << log.log();
        std::string line;
        EXPECT_FALSE(channel_input_line(editor, line));
        EXPECT_NE(editor, nullptr) << "no client yet is not an error";
    }
    {
        LogSandbox log;
        IPCChannel second = nullptr;
        // The refused attempt must also leave the first server's socket in place: the client below
        // still connects through the same path.
        EXPECT_FALSE(channel_open_server(second, name)) << "an existing path is never taken over";
        EXPECT_TRUE(logged(log, "Could not open IPC channel: ")) << log.log();
    }
    {
        LogSandbox log;
        IPCChannel player = nullptr;
        ASSERT_TRUE(channel_open_client(player, name));
        EXPECT_TRUE(channel_wait_for_client_connection(editor, 1000));
        EXPECT_TRUE(logged(log, "Channel connection received (after ")) << log.log();
        // The handle is still open from the connection above. The call closes it first, logging
        // that, and then fails on the missing path, so the handle ends up null and both messages
        // appear.
        EXPECT_FALSE(channel_open_client(player, dir.file("missing.sock")));
        EXPECT_EQ(player, nullptr);
        EXPECT_TRUE(logged(log, "channel_open_client: forgot to close")) << log.log();
        EXPECT_TRUE(logged(log, "channel_open_client: could not open: No such file or directory"))
            << log.log();
    }
    channel_close(editor);
    EXPECT_FALSE(std::filesystem::exists(name));
}

TEST(Channel, PipedProcessTalksOverTheChannel) {
    IPCChannel io = nullptr;
    // cat copies its input to its output, and both are this one channel, so a line written to io
    // comes back on io.
    ProcessHandle p = open_piped_process("cat", {}, io);
    ASSERT_NE(p, nullptr);
    ASSERT_NE(io, nullptr);
    ASSERT_TRUE(channel_write_line(io, "ping me"));
    std::string line;
    const auto start = Clock::now();
    // Reads do not wait while nothing has arrived, so the reply is polled for, with a limit in
    // case the child never answers.
    while (!channel_input_line(io, line) && ms_since(start) < 20000)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(line, "ping me");
    channel_close(io);  // cat sees the end of its input and finishes
    // The channel has to be closed before this wait. With it open, cat would go on waiting for
    // input and the wait would run into its limit.
    EXPECT_EQ(wait_for_process(p, 20000), 0);

    // A channel still open is closed first; a failed start leaves none open.
    Link link;
    LogSandbox log;
    EXPECT_EQ(open_piped_process("no-such-program-qel", {}, link.player), nullptr);
    EXPECT_EQ(link.player, nullptr);
    EXPECT_TRUE(logged(log, "Error: open_piped_process found open IPCChannel argument"))
        << log.log();
}

// Another user's process, forked off with a changed user id, is refused on
// both sides. Needs root to change the user id.
TEST(Channel, OtherUsersAreRefused) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    TempDir dir;
    // The other user needs access to the folder to reach the sockets in it, and to create one
    // there later on.
    chmod(dir.path().c_str(), 0777);
    const uid_t other = 65534;

    // The accepting side: another user connects and is turned away.
    const std::string name = dir.file("editor.sock");
    IPCChannel editor = nullptr;
    ASSERT_TRUE(channel_open_server(editor, name));
    chmod(name.c_str(), 0666);  // past the file permission, to the user check itself
    const pid_t intruder = fork();
    ASSERT_GE(intruder, 0);
    // The child leaves only through _exit, so it never runs the parent's destructors, which own
    // the folder, or the rest of the tests. Codes 2 and 3 tell a failed change of user from a
    // failed connect.
    if (intruder == 0) {
        if (setuid(other) != 0) _exit(2);
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        const sockaddr_un addr = unix_address(name);
        if (connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) _exit(3);
        // The player may already have turned it away: no SIGPIPE then.
        const char msg[] = "Q\n";
        (void)!send(fd, msg, 2, MSG_NOSIGNAL);
        usleep(500000);
        _exit(0);
    }
    {
        LogSandbox log;
        const auto start = Clock::now();
        // The child may not have connected yet, so the wait is repeated in slices of 100 ms. Each
        // must return false, whether it timed out or turned the peer away.
        while (!logged(log, "refusing peer") && ms_since(start) < 20000)
            EXPECT_FALSE(channel_wait_for_client_connection(editor, 100));
        EXPECT_TRUE(logged(log, "channel accept: refusing peer of user id 65534")) << log.log();
        std::string line;
        // The line the refused peer sent must not reach the reader.
        EXPECT_FALSE(channel_input_line(editor, line));
    }
    int status = 0;
    waitpid(intruder, &status, 0);
    // Exit code 0 shows that the connect succeeded, so the refusal came from the user check and
    // not from file permissions.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the other user reached the socket";
    channel_close(editor);

    // The connecting side: a socket served by another user is not trusted.
    const std::string fake = dir.file("fake.sock");
    // The child writes one byte here once it is listening; without that signal the client could
    // try the path before the socket exists.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t server = fork();
    ASSERT_GE(server, 0);
    if (server == 0) {
        if (setuid(other) != 0) _exit(2);
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        const sockaddr_un addr = unix_address(fake);
        if (bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 ||
            listen(fd, 1) != 0)
            _exit(3);
        (void)!write(ready[1], "r", 1);
        usleep(2000000);
        _exit(0);
    }
    // With its own write end closed, the parent reads end of file if the child dies early, and the
    // check fails instead of hanging.
    close(ready[1]);
    char c;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    close(ready[0]);
    {
        LogSandbox log;
        IPCChannel player = nullptr;
        EXPECT_FALSE(channel_open_client(player, fake));
        EXPECT_EQ(player, nullptr);
        EXPECT_TRUE(logged(log, "channel_open_client: refusing peer of user id 65534"))
            << log.log();
    }
    // Ends the child without sitting out its two seconds of sleep; waitpid then collects it so
    // that no zombie stays behind.
    kill(server, SIGKILL);
    waitpid(server, &status, 0);
}
