// The clipboard: in this process without a display, through a stand-in X11
// helper on PATH, and through the real xclip under Xvfb when both exist.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "foundation/os_posix.h"
#include "support/fixtures.h"
#include "support/scoped.h"

using namespace qeltest;

namespace {

// A folder on PATH holding stand-in helpers written as small scripts. The
// scripts record their arguments and keep the clipboard in a file.
struct FakeHelpers {
    TempDir dir;
    // The scripts never connect to this display. It has to be set because without one the text
    // stays inside the process and no helper is run.
    ScopedEnv display{"DISPLAY", ":77"};
    // Must come after dir, whose path the constructor uses to build the value.
    ScopedEnv path;

    // Only the stand-ins are on PATH, so that real helpers on the machine stay out.
    FakeHelpers() : path("PATH", (dir.path().string() + "/bin").c_str()) {
        std::filesystem::create_directory(dir.path() / "bin");
        // The scripts call cat, which they could not find otherwise, as PATH holds nothing but
        // this folder. The shell itself is named by its full path.
        std::filesystem::create_symlink("/bin/cat", dir.path() / "bin" / "cat");
    }
    // The script starts by setting store and args to files in the folder, so a body can use
    // "$store" and "$args" without knowing where they are.
    void add(const std::string& name, const std::string& body) {
        const std::string file = dir.file("bin/" + name);
        write_file(file, "#!/bin/sh\nstore='" + dir.file("store") + "'\nargs='" + dir.file("args") +
                             "'\n" + body);
        chmod(file.c_str(), 0755);
    }
    std::string args() const { return read_text(dir.file("args")); }
    std::string store() const {
        return file_exists(dir.file("store")) ? read_text(dir.file("store")) : "<none>";
    }
};

// Each call appends its arguments as one line, so a test can check the exact sequence of calls.
// Reading before anything was stored exits with 1, and arguments of another form exit with 9, so a
// wrong call shows up as a failure.
const char* const xclip_script =
    "echo \"$*\" >> \"$args\"\n"
    "case \"$*\" in\n"
    "  *-in) cat > \"$store\" ;;\n"
    "  *-out) [ -f \"$store\" ] || exit 1; cat \"$store\" ;;\n"
    "  *) exit 9 ;;\n"
    "esac\n";

}  // namespace

TEST(Clipboard, InProcessWithoutADisplay) {
    ScopedEnv display("DISPLAY", nullptr);
    // Setting the empty text counts as having no text, and it clears whatever an earlier test left
    // in this process.
    EXPECT_EQ(WIN_SetClipboardText(nullptr, ""), 0);
    EXPECT_FALSE(WIN_HasClipboardText(nullptr));
    const char* const texts[] = {"a\nb\r\nc", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "plain"};
    for (const char* t : texts) {
        EXPECT_EQ(WIN_SetClipboardText(nullptr, t), 0) << t;
        EXPECT_EQ(WIN_GetClipboardText(nullptr), t) << "bytes come back whole: " << t;
        EXPECT_TRUE(WIN_HasClipboardText(nullptr));
    }
}

TEST(Clipboard, TextThatIsNotUtf8IsRefusedAndChangesNothing) {
    ScopedEnv display("DISPLAY", nullptr);
    ASSERT_EQ(WIN_SetClipboardText(nullptr, "kept"), 0);
    // The overlong pair C0 AF would decode to U+002F, which needs only one byte. ED A0 80 gives
    // U+D800, the first surrogate, and F4 90 80 80 gives U+110000, one past the last code point.
    const char* const bad[] = {
        "caf\xE9",           // a Latin-1 byte
        "\xC3\x28",          // a broken continuation
        "\xC0\xAF",          // overlong
        "\xED\xA0\x80",      // a surrogate
        "\xF4\x90\x80\x80",  // beyond U+10FFFF
        "end\xE2\x82",       // cut short
    };
    for (const char* b : bad) {
        EXPECT_EQ(WIN_SetClipboardText(nullptr, b), -1) << b;
        // The check comes before the old text is replaced, so a refusal leaves it whole.
        EXPECT_EQ(WIN_GetClipboardText(nullptr), "kept");
    }
}

TEST(Clipboard, X11HelperCarriesTheText) {
    FakeHelpers fake;
    fake.add("xclip", xclip_script);
    EXPECT_EQ(WIN_GetClipboardText(nullptr), "") << "an empty selection gives the empty text";
    EXPECT_FALSE(WIN_HasClipboardText(nullptr));
    // A shell given this text would run the touch command and drop the quotes. It must reach the
    // helper through standard input, as plain bytes.
    const std::string text = "one\ntwo \"$(touch x)\" caf\xC3\xA9";
    EXPECT_EQ(WIN_SetClipboardText(nullptr, text.c_str()), 0);
    EXPECT_EQ(fake.store(), text);
    EXPECT_EQ(WIN_GetClipboardText(nullptr), text);
    // The four lines are the calls in order: get, has, set, get. Asking whether there is text also
    // runs the helper with -out.
    EXPECT_EQ(fake.args(),
              "-selection clipboard -out\n-selection clipboard -out\n"
              "-selection clipboard -in\n-selection clipboard -out\n");
}

TEST(Clipboard, HelperIsNeverTakenFromARelativeFolder) {
    FakeHelpers fake;
    fake.add("xclip", xclip_script);
    InFolder here(fake.dir.path());
    ScopedEnv path("PATH", "bin::.");
    EXPECT_EQ(WIN_SetClipboardText(nullptr, "local"), 0);
    // With no helper accepted, the text is kept in the process, as it is without a display.
    EXPECT_EQ(WIN_GetClipboardText(nullptr), "local");
    EXPECT_EQ(fake.store(), "<none>");
}

TEST(Clipboard, XselServesWhenXclipIsMissing) {
    FakeHelpers fake;
    fake.add("xsel",
             "echo \"$*\" >> \"$args\"\n"
             "case \"$*\" in\n"
             "  *--input) cat > \"$store\" ;;\n"
             "  *--output) cat \"$store\" ;;\n"
             "esac\n");
    EXPECT_EQ(WIN_SetClipboardText(nullptr, "via xsel"), 0);
    EXPECT_EQ(WIN_GetClipboardText(nullptr), "via xsel");
    EXPECT_EQ(fake.args(), "--clipboard --input\n--clipboard --output\n");
}

TEST(Clipboard, HelperFailureIsReportedAsFailure) {
    FakeHelpers fake;
    // The script reads all its input before failing, so the exit code alone reports the failure
    // and not a broken pipe.
    fake.add("xclip", "cat > /dev/null; exit 1\n");
    LogSandbox log;
    EXPECT_EQ(WIN_SetClipboardText(nullptr, "lost"), -1);
    EXPECT_EQ(WIN_GetClipboardText(nullptr), "");
    EXPECT_TRUE(logged(log, "Couldn't set clipboard data")) << log.log();
}

TEST(Clipboard, SetErrorLogsTheLastError) {
    LogSandbox log;
    // Set after the sandbox is built and right before the call, because any library call in
    // between could change errno.
    errno = ENOENT;
    EXPECT_EQ(WIN_SetError("Couldn't open clipboard"), -1);
    EXPECT_TRUE(logged(log, "Couldn't open clipboard: No such file or directory")) << log.log();
}

// The real X11 clipboard through xclip on a private Xvfb display.
TEST(Clipboard, RealXclipUnderXvfb) {
    for (const char* tool : {"/usr/bin/Xvfb", "/usr/bin/xclip"})
        ASSERT_EQ(access(tool, X_OK), 0) << tool << " is missing (scripts/packages.sh installs it)";
    // Xvfb picks a free display itself and names it on its standard output.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    ChildStreams io;
    // Xvfb is told to write its display number to descriptor 1, which is this pipe.
    io.stdout_fd = fds[1];
    io.stderr_path = "/dev/null";
    ProcessHandle x =
        open_process("Xvfb", {"-displayfd", "1", "-nolisten", "tcp"}, true, false, &io);
    // Only the child may hold the write end now. Otherwise the read loop below would never see end
    // of file if Xvfb stopped without naming a display.
    close(fds[1]);
    ASSERT_NE(x, nullptr);
    // Collected one byte at a time up to the newline, so "5" and a newline become the display
    // ":5".
    std::string number;
    char c;
    while (number.find('\n') == std::string::npos && read(fds[0], &c, 1) == 1) number += c;
    close(fds[0]);
    ASSERT_FALSE(number.empty()) << "Xvfb did not start";
    const std::string display = ":" + number.substr(0, number.find('\n'));
    {
        ScopedEnv env("DISPLAY", display.c_str());
        EXPECT_EQ(WIN_SetClipboardText(nullptr, "real \xC3\xA9\nline"), 0);
        EXPECT_EQ(WIN_GetClipboardText(nullptr), "real \xC3\xA9\nline");
    }
    // Releasing the handle does not end a running child, so Xvfb has to be killed first.
    kill_process(x);
    cleanup_process(x);
}
