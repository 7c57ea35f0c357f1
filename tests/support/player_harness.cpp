/*
 * Runs the player as a child process and watches it from outside, through its log, its standard
 * error and its exit status. start builds the environment, forks and executes; the wait methods
 * then loop over poll_log and running until their condition holds, the child ends or time runs
 * out. poll_log gathers log text in followed_, while running and kill reap the child and set
 * exited_, on which every later signal depends. The file also makes a small game to play and reads
 * 8-bit BMP files into top-down pixels.
 */
#include "support/player_harness.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace qeltest {

// ---- The fixture game ----------------------------------------------------------------------

FixtureGame playable_game() {
    FixtureGame game;
    FixtureMap start;
    start.name = "Start";
    // One byte a tile, 16 columns by 10 rows, all tile 0.
    start.layers = {std::vector<uint8_t>(size_t{16} * 10, 0)};
    put_maps(game, {start});
    return game;
}

// ---- 8-bit BMP files -------------------------------------------------------------------------

namespace {

// Goes from the highest byte down, so the bytes 28 00 00 00 read as 40. The caller makes sure that
// at + bytes lies within b.
uint32_t le(const std::vector<uint8_t>& b, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; i--) v = v << 8 | b[at + i];
    return v;
}

}  // namespace

Bmp8 read_bmp8(const std::string& path) {
    Bmp8 bmp;
    const std::vector<uint8_t> b = read_file(path);
    // 54 bytes are the 14-byte file header and the 40-byte info header, which covers each fixed
    // field read below.
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') {
        bmp.error = "not a BMP file";
        return bmp;
    }
    const uint32_t offset = le(b, 10, 4), header = le(b, 14, 4);
    const int32_t width = static_cast<int32_t>(le(b, 18, 4)), height = static_cast<int32_t>(le(b, 22, 4));
    const uint32_t bits = le(b, 28, 2), compression = le(b, 30, 4);
    uint32_t colours = le(b, 46, 4);
    if (header != 40 || bits != 8 || compression != 0 || width <= 0 || height <= 0) {
        bmp.error = "not an uncompressed 8-bit BMP with a 40-byte header";
        return bmp;
    }
    // In a BMP header a count of zero stands for the full palette of the bit depth, here 256.
    if (colours == 0) colours = 256;
    // BMP rows are padded to a multiple of four bytes: a width of 10 takes 12.
    const size_t row = (static_cast<size_t>(width) + 3) / 4 * 4;
    // Both the palette and the pixel rows must fit before either is indexed, as the loops below
    // check nothing themselves.
    if (14 + 40 + 4 * size_t{colours} > b.size() || offset + row * height > b.size()) {
        bmp.error = "file too short";
        return bmp;
    }
    for (uint32_t i = 0; i < colours; i++) {
        const size_t at = 54 + 4 * i;
        // An entry is stored as blue, green, red and a spare byte.
        bmp.palette.push_back(uint32_t{b[at + 2]} << 16 | uint32_t{b[at + 1]} << 8 | b[at]);
    }
    bmp.width = width;
    bmp.height = height;
    for (int32_t y = 0; y < height; y++) {
        // The file's last row is the picture's top one; only width bytes are copied, so the
        // padding stays behind.
        const size_t at = offset + row * static_cast<size_t>(height - 1 - y);
        bmp.pixels.insert(bmp.pixels.end(), b.begin() + at, b.begin() + at + width);
    }
    bmp.ok = true;
    return bmp;
}

// ---- The player as a child -------------------------------------------------------------------

namespace {

using Clock = std::chrono::steady_clock;

std::string stamp_removed(const std::string& line) {
    // " 12.3  text": the seconds since start, two blanks, the text.
    size_t i = 0;
    while (i < line.size() && line[i] == ' ') i++;
    const size_t digits = i;
    while (i < line.size() && (std::isdigit(static_cast<unsigned char>(line[i])) || line[i] == '.')) i++;
    // A line needs both the number and the two blanks to lose its start; anything else comes back
    // whole, its leading blanks too.
    if (i > digits && line.compare(i, 2, "  ") == 0) return line.substr(i + 2);
    return line;
}

}  // namespace

PlayerRun::PlayerRun() {
    for (const std::string& folder : {home(), config(), tmp(), start_folder()})
        std::filesystem::create_directories(folder);
}

PlayerRun::~PlayerRun() {
    // The child is reaped here, before the members and with them dir_ are destroyed, so it no
    // longer runs in the folder by then.
    if (pid_ > 0 && !exited_) {
        ::kill(pid_, SIGKILL);
        waitpid(pid_, &status_, 0);
    }
}

// Call share_tmp and use_display first, since both are read only here. An earlier child must have
// ended, because pid_ is overwritten and the followed log starts empty.
void PlayerRun::start(const std::vector<std::string>& args, const std::string& log_folder) {
    log_path_ = (log_folder.empty() ? start_folder() : log_folder) + "/g_debug.txt";
    followed_.clear();
    current_.clear();
    exited_ = false;
    std::vector<std::string> env;
    std::vector<std::string> ours = {"HOME=" + home(), "XDG_CONFIG_HOME=" + config(), "TMPDIR=" + tmp(),
                                     "SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"};
    if (!display_.empty()) {
        // Index 3 is the video driver's place in the list above, so the order of that list
        // matters.
        ours[3] = "SDL_VIDEODRIVER=x11";
        ours.push_back("DISPLAY=" + display_);
        // The X and GL libraries' leaks show only frames in unloaded modules,
        // which no suppression can name; the dummy-driver runs check ours.
        const char* asan = getenv("ASAN_OPTIONS");
        ours.push_back(std::string("ASAN_OPTIONS=") +
                       (asan && *asan ? std::string(asan) + ":" : "") + "detect_leaks=0");
    }
    for (char** e = environ; *e; e++) {
        const std::string kv = *e;
        // The key keeps its "=", so that TMP= does not match TMPDIR=. An entry without "=" gives
        // an empty key, which matches and drops the entry.
        const std::string key = kv.substr(0, kv.find('=') + 1);
        bool replaced = false;
        for (const std::string& o : ours) replaced = replaced || o.compare(0, key.size(), key) == 0;
        if (!replaced) env.push_back(kv);
    }
    env.insert(env.end(), ours.begin(), ours.end());
    std::vector<std::string> argv_s = {QEL_PLAYER_EXE};
    argv_s.insert(argv_s.end(), args.begin(), args.end());
    std::vector<char*> argv, envp;
    // These pointers lead into the strings of argv_s and env, so neither vector may change before
    // execve.
    for (auto& a : argv_s) argv.push_back(a.data());
    for (auto& e : env) envp.push_back(e.data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);
    // Paths and argument lists are made before the fork, which leaves the child nothing but system
    // calls on its way to execve.
    const std::string errfile = dir_.file("stderr.txt");
    const std::string cwd = start_folder();
    pid_ = fork();
    if (pid_ == 0) {
        // Truncated on each start, so stderr_text shows the latest child only.
        const int err = open(errfile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int nul = open("/dev/null", O_RDWR);
        if (err >= 0) dup2(err, STDERR_FILENO);
        if (nul >= 0) {
            dup2(nul, STDOUT_FILENO);
            dup2(nul, STDIN_FILENO);
        }
        // _exit leaves without running the test program's exit handlers or flushing its copied
        // buffers. wait_exit would show 126 for a failed chdir and 127 for a failed execve.
        if (chdir(cwd.c_str()) != 0) _exit(126);
        // As a terminal starts it, whatever the test runner ignores.
        signal(SIGHUP, SIG_DFL);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    ASSERT_GT(pid_, 0) << "fork failed";
}

// Reads the whole file each time and adds only what is new. A missing file changes nothing, so
// text already followed outlives a deleted log.
void PlayerRun::poll_log() {
    std::ifstream in(log_path_, std::ios::binary);
    if (!in) return;
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string now = ss.str();
    // After "ab", a file holding "abc" adds "c", while one holding "x" does not start with the old
    // content and is added whole.
    if (now.compare(0, current_.size(), current_) == 0) {
        followed_ += now.substr(current_.size());
    } else {
        followed_ += now;  // a new log was started in its place
    }
    current_ = now;
}

bool PlayerRun::running() {
    if (pid_ <= 0 || exited_) return false;
    // A successful waitpid reaps the child, after which its pid may be given to another process;
    // exited_ stops further waits and signals.
    if (waitpid(pid_, &status_, WNOHANG) == pid_) exited_ = true;
    return !exited_;
}

bool PlayerRun::wait_for_log(const std::string& text, double seconds) {
    const auto until = Clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        poll_log();
        if (followed_.find(text) != std::string::npos) return true;
        if (!running() || Clock::now() > until) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The child may have written the text and ended after the last poll, so the log is read once
    // more before the wait counts as failed.
    poll_log();
    if (followed_.find(text) != std::string::npos) return true;
    kill();
    const std::string tail = followed_.size() > 3000 ? followed_.substr(followed_.size() - 3000) : followed_;
    ADD_FAILURE() << "the log never showed \"" << text << "\"; its tail:\n" << tail << "\nstderr:\n"
                  << stderr_text();
    return false;
}

bool PlayerRun::wait_for_path(const std::string& path, double seconds) {
    const auto until = Clock::now() + std::chrono::duration<double>(seconds);
    while (!std::filesystem::exists(path)) {
        poll_log();
        if (!running() || Clock::now() > until) {
            // The path may have appeared between the loop's test and the child's end.
            if (std::filesystem::exists(path)) return true;
            kill();
            ADD_FAILURE() << path << " never appeared; log:\n" << followed_;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

void PlayerRun::close_window() {
    // running reaps a child that has already ended, so no signal goes to a pid that is no longer
    // ours.
    if (running()) ::kill(pid_, SIGTERM);
}

void PlayerRun::hang_up() {
    if (running()) ::kill(pid_, SIGHUP);
}

void PlayerRun::stop() {
    // waitpid is not asked about stopped children, so this one still counts as running and the
    // waits' time limits go on.
    if (running()) ::kill(pid_, SIGSTOP);
}

void PlayerRun::resume() {
    if (pid_ > 0 && !exited_) ::kill(pid_, SIGCONT);
}

// Does nothing once the child was reaped, so it can be called twice. The wait blocks until the
// signal has taken effect and leaves it in status_.
void PlayerRun::kill() {
    if (pid_ > 0 && !exited_) {
        ::kill(pid_, SIGKILL);
        waitpid(pid_, &status_, 0);
        exited_ = true;
    }
}

int PlayerRun::wait_exit(double seconds) {
    const auto until = Clock::now() + std::chrono::duration<double>(seconds);
    while (running()) {
        // Polling goes on while waiting, because a log deleted at exit can no longer be read by
        // the poll after the loop.
        poll_log();
        if (Clock::now() > until) {
            kill();
            ADD_FAILURE() << "the player did not end; log:\n" << followed_;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    poll_log();
    const std::string err = stderr_text();
    EXPECT_EQ(err.find("ERROR: AddressSanitizer"), std::string::npos) << err;
    EXPECT_EQ(err.find("ERROR: LeakSanitizer"), std::string::npos) << err;
    EXPECT_EQ(err.find("runtime error:"), std::string::npos) << err;
    // An exit code of 3 gives 3; a child ended by SIGKILL gives -9.
    return WIFEXITED(status_) ? WEXITSTATUS(status_) : -WTERMSIG(status_);
}

std::vector<std::string> PlayerRun::log_lines() {
    poll_log();
    std::vector<std::string> lines;
    std::stringstream ss(followed_);
    std::string line;
    while (std::getline(ss, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(stamp_removed(line));
    }
    return lines;
}

std::string PlayerRun::log_text() {
    poll_log();
    return followed_;
}

// A line can satisfy one text at most: for "a" then "b", the line "a b" counts for "a" and another
// must hold "b". An empty list is always in order.
bool PlayerRun::log_in_order(const std::vector<std::string>& texts) {
    const std::vector<std::string> lines = log_lines();
    size_t at = 0;
    for (const std::string& line : lines)
        if (at < texts.size() && line.find(texts[at]) != std::string::npos) at++;
    return at == texts.size();
}

std::string PlayerRun::stderr_text() const {
    const std::string path = dir_.file("stderr.txt");
    return file_exists(path) ? read_text(path) : "";
}

}  // namespace qeltest
