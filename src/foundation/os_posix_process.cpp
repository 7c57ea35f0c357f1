// Child processes: started from an argument vector with posix_spawn (never
// through a shell), polled and reaped with waitpid.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cerrno>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

#include "foundation/debuglog.h"
#include "foundation/errors.h"
#include "foundation/files.h"
#include "foundation/folders.h"
#include "foundation/numbers.h"
#include "foundation/os_posix.h"
#include "foundation/os_posix_internal.h"
#include "foundation/paths.h"

// Starts child programs, tracks them until they end, and builds the program's helper tools,
// downloads and document opening on top of that. Both open functions go through start_child, which
// hands back an owned ProcessInfo; process_running, kill_process and cleanup_process all learn of
// the child's end through reap, which stores the exit code in that record. A handle has to be
// given up through cleanup_process or wait_for_process, and a child still alive then moves to the
// shared orphans list, guarded by its mutex. The blocking helpers return codes or error texts,
// where an empty text means success.
extern char** environ;

namespace {

// Children whose handles were released while they still ran. Each start and
// release reaps those that have ended since, so none stays a zombie.
std::mutex orphans_mutex;
std::vector<pid_t> orphans;

void reap_orphans() {
    std::lock_guard<std::mutex> lock(orphans_mutex);
    for (size_t i = 0; i < orphans.size();) {
        int status;
        const pid_t r = waitpid(orphans[i], &status, WNOHANG);
        if (r == 0) {
            ++i;
            continue;
        }
        // The last entry fills the gap and i stays put, so the moved pid is examined next. A
        // waitpid error also lands here: a pid that can no longer be waited for has no reason to
        // stay listed.
        orphans[i] = orphans.back();
        orphans.pop_back();
    }
}

// Only for the log. The arguments are joined by single spaces without quoting, so the text cannot
// be split back into the real argument vector.
std::string describe_command(const std::string& program, const std::vector<std::string>& args) {
    std::string text;
    for (const auto& a : args) text += (text.empty() ? "" : " ") + a;
    return "CreateProcess(" + program + ", " + text + ")";
}

// Collects the exit status once the child has ended, without waiting.
// Returns true when the child has ended (now or before).
bool reap(ProcessInfo* p) {
    // A pid may be waited for only once. After that the system can give the number to another
    // process, so the stored result answers every later call.
    if (p->finished) return true;
    int status = 0;
    pid_t r;
    do r = waitpid(p->pid, &status, WNOHANG);
    while (r < 0 && errno == EINTR);
    // With WNOHANG, 0 means the child exists but has not ended. Nothing is recorded, and the
    // caller may ask again.
    if (r == 0) return false;
    p->finished = true;
    if (r < 0) {
        // Someone else reaped it (or it was never ours): it is gone, code unknown.
        DEBUG("process_running failed: " + get_windows_error(errno));
        p->exitcode = -1;
    } else if (p->killed) {
        // A child that kill_process signalled reports 1 whatever its real status was, even if it
        // ended by itself just before the signal came.
        p->exitcode = 1;
    } else if (WIFEXITED(status)) {
        p->exitcode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        // The shell's convention for death by signal: a child ended by SIGSEGV, number 11 on
        // Linux, gives 128 + 11 = 139.
        p->exitcode = 128 + WTERMSIG(status);
    }
    return true;
}

// Returns a new record that the caller owns, or null when the spawn failed. The child runs on its
// own from here; nothing waits for it until one of the functions below polls the handle.
ProcessHandle start_child(const std::string& program, const std::vector<std::string>& args,
                          const ChildStreams& io) {
    reap_orphans();
    // argv borrows the characters of program and args, which outlive the spawn call. By convention
    // entry 0 is the program itself, and the closing null marks the end of the list.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const struct {
        int fd;
        const std::string& path;
        int target;
        int flags;
    } streams[] = {
        {io.stdin_fd, io.stdin_path, STDIN_FILENO, O_RDONLY},
        {io.stdout_fd, io.stdout_path, STDOUT_FILENO, O_WRONLY | O_CREAT | O_TRUNC},
        {io.stderr_fd, io.stderr_path, STDERR_FILENO, O_WRONLY | O_CREAT | O_TRUNC},
    };
    // For each stream an open descriptor wins over a path. With neither, stdin reads from
    // /dev/null unless inherit_stdin is set, so that a child does not take input meant for this
    // process, while stdout and stderr stay shared with it. The actions run in the child in the
    // order they are added, so these copies are made before the descriptors from 3 up are closed.
    for (const auto& s : streams) {
        if (s.fd >= 0)
            posix_spawn_file_actions_adddup2(&actions, s.fd, s.target);
        else if (!s.path.empty())
            posix_spawn_file_actions_addopen(&actions, s.target, s.path.c_str(), s.flags, 0666);
        else if (s.target == STDIN_FILENO && !io.inherit_stdin)
            posix_spawn_file_actions_addopen(&actions, s.target, "/dev/null", O_RDONLY, 0);
    }
    // Nothing of the player's beyond the three streams reaches the child.
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
#endif

    // A blocked signal mask and ignored signals survive exec. Without this reset a child could
    // start with SIGPIPE ignored or SIGTERM blocked merely because this process had set it so.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    sigaddset(&defaults, SIGCHLD);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = 0;
    // A bare name such as "xdg-open" is searched for in PATH; a name with a slash is used as the
    // path it is.
    const int err = program.find('/') == std::string::npos
                        ? posix_spawnp(&pid, program.c_str(), &actions, &attr, argv.data(), environ)
                        : posix_spawn(&pid, program.c_str(), &actions, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    // The spawn functions return the error number instead of setting errno, so err is what gets
    // logged.
    if (err != 0) {
        DEBUG(describe_command(program, args) + " failed: " + get_windows_error(err));
        return nullptr;
    }
    auto p = std::make_unique<ProcessInfo>();
    p->pid = pid;
    return p.release();
}

}  // namespace

// The two unnamed flags have no effect here. Without io the child gets a default ChildStreams.
ProcessHandle open_process(const std::string& program, const std::vector<std::string>& args, bool,
                           bool, const ChildStreams* io) {
    return start_child(program, args, io ? *io : ChildStreams{});
}

ProcessHandle open_console_process(const std::string& program,
                                   const std::vector<std::string>& args) {
    ChildStreams io;
    // The child keeps this process's stdin, so a helper that asks questions on the console can be
    // answered.
    io.inherit_stdin = true;
    return start_child(program, args, io);
}

// False means ended, and also covers a null handle. exitcode is written only once a child has
// ended, so callers set their variable beforehand to the value they want for "still running" or
// "no child".
bool process_running(ProcessHandle process, int32_t* exitcode) {
    if (!process) return false;
    if (!reap(process)) return true;
    if (exitcode) *exitcode = process->exitcode;
    return false;
}

// Gives the child's exit code, -1 for a null handle, or -2 when the time ran out and the child was
// killed. The handle is released and set to null in every case.
int32_t wait_for_process(ProcessHandle& process, int32_t timeoutms) {
    if (!process) return -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutms);
    auto nap = std::chrono::milliseconds(1);
    int32_t code = -2;
    for (;;) {
        if (!process_running(process, &code)) break;
        const auto now = std::chrono::steady_clock::now();
        // The child was polled just before this test, so even a limit of 0 lets one that has
        // already ended report its code.
        if (now >= deadline) {
            code = -2;
            kill_process(process);
            break;
        }
        // The nap grows 1, 2, 4, 8, 16 ms and then stays at 16: short children are noticed quickly
        // and long ones cost little. It is cut to the time left so that the wait does not sleep
        // past the deadline.
        std::this_thread::sleep_for(
            std::min<std::chrono::steady_clock::duration>(nap, deadline - now));
        if (nap < std::chrono::milliseconds(10)) nap *= 2;
    }
    cleanup_process(process);
    return code;
}

// Sends SIGKILL and then waits up to half a second for the child to go, but does not release the
// handle; the caller still owes a cleanup_process.
void kill_process(ProcessHandle process) {
    if (!process || process->finished) return;
    if (kill(process->pid, SIGKILL) != 0) {
        DEBUG("TerminateProcess failed: " + get_windows_error(errno));
    } else {
        // Set before the loop below calls reap, which looks at this flag to choose the exit code.
        process->killed = true;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    while (!reap(process)) {
        if (std::chrono::steady_clock::now() >= deadline) {
            DEBUG("couldn't wait for process to quit: timed out ");
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Releases the record and clears the caller's handle, but does not stop the child. One that still
// runs goes on the orphans list, since its pid would otherwise be lost and never reaped.
void cleanup_process(ProcessHandle& process) {
    if (!process) return;
    std::unique_ptr<ProcessInfo> owned(process);
    process = nullptr;
    if (!reap(owned.get())) {
        // This lock must end with its block: reap_orphans takes the same mutex, which is not
        // recursive, and would deadlock if it were still held.
        std::lock_guard<std::mutex> lock(orphans_mutex);
        orphans.push_back(owned->pid);
    }
    reap_orphans();
}

int32_t get_process_id() {
    return static_cast<int32_t>(getpid());
}

// Three kinds of answer: an empty text when there is no such process or it has already ended,
// "<unknown>" when it exists but its image cannot be read, and otherwise the path of its image.
std::string get_process_path(int32_t pid) {
    const std::string proc = "/proc/" + std::to_string(pid);
    struct stat st;
    if (pid <= 0 || stat(proc.c_str(), &st) != 0) return "";
    char buf[4096];
    const ssize_t n = readlink((proc + "/exe").c_str(), buf, sizeof buf - 1);
    // Saved at once, because opening and reading the stat file below may overwrite errno before
    // the failure is logged.
    const int err = errno;
    // An ended child that nobody reaped yet still has its folder but no image.
    char state = 0;
    if (FILE* f = std::fopen((proc + "/stat").c_str(), "r")) {
        if (std::fscanf(f, "%*d (%*[^)]) %c", &state) != 1) state = 0;
        std::fclose(f);
    }
    // readlink does not end its result with a zero byte, so the length has to come from n.
    const std::string path = n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
    if (state == 'Z' || state == 'X') {
        DEBUGINFO("pid " + std::to_string(pid) + " image " + path +
                  " may have crashed, exitcode unknown");
        return "";
    }
    if (n <= 0) {
        DEBUG("get_process_path: readlink(pid=" + std::to_string(pid) + ") err " +
              std::to_string(err) + " " + get_windows_error(err));
        return "<unknown>";
    }
    return path;
}

std::string open_document(const std::string& filename) {
    // A relative name that begins with "-" would be taken for an option.
    const std::string target =
        (!filename.empty() && filename[0] == '-') ? "./" + filename : filename;
    ProcessHandle p = open_process("xdg-open", {target}, true, false);
    if (!p) return "Could not run xdg-open";
    // xdg-open usually hands over and ends at once; when it is still busy after
    // a second, it is showing the document itself and is left running.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(1000);
    // Stays 0 when the loop stops at the deadline, so a viewer that is still open counts as
    // success. cleanup_process then leaves it running as an orphan.
    int32_t code = 0;
    while (process_running(p, &code) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    cleanup_process(p);
    if (code == 0) return "";
    return "xdg-open could not open " + filename + " (exit code " + std::to_string(code) + ")";
}

// ---- Helper programs ------------------------------------------------------------

HelperAppHooks helperapp_hooks;
std::string MADPLAY_OGGENC_URL = "https://www.qelmarin.org/support/madplay+oggenc.zip";

namespace {

// For the log only; the child receives the words of cmd themselves, without these quotes.
std::string command_text(const std::vector<std::string>& cmd) {
    std::string line;
    for (const auto& word : cmd) {
        if (!line.empty()) line += ' ';
        line += ESCAPE_FILENAME(word);
    }
    return line;
}

// SAFE_SHELL with the child's streams given.
int32_t run_waiting(const std::vector<std::string>& cmd, double timeout, bool log_it,
                    const ChildStreams* io) {
    if (cmd.empty()) return -1;
    if (log_it) DEBUGINFO(command_text(cmd));
    const double ms = std::nearbyint(1000.0 * timeout);
    // The negated test also turns NaN into 0, and large values are capped before the cast, which
    // would be undefined for them. So 5.0 gives 5000, -1 gives 0 and 1e9 gives INT32_MAX.
    const int32_t limit = !(ms > 0) ? 0 : ms >= 2147483647.0 ? INT32_MAX : (int32_t)ms;
    ProcessHandle p =
        open_process(cmd[0], std::vector<std::string>(cmd.begin() + 1, cmd.end()), true, false, io);
    // A failed start gives a null handle, which wait_for_process turns into -1.
    return wait_for_process(p, limit);
}

// A new capture file "<kind>.<0..999999>.tmp" in the run's temporary folder,
// made exclusively for this run; -1 when none could be made.
int new_capture_file(const std::string& kind, std::string& path) {
    // TMPDIR is joined without a separator, so it has to end in a slash as the fallback does.
    const std::string folder = TMPDIR.empty() ? "/tmp/" : TMPDIR;
    for (int attempt = 0; attempt < 20; attempt++) {
        path = folder + kind + "." + std::to_string(temp_name_number(1000000)) + ".tmp";
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        // O_EXCL makes open fail on a name that already exists, and only that failure is worth
        // another number. Any other error, such as a missing folder, would repeat, so it ends the
        // search at once.
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// The capture read back and deleted; false when it is gone.
bool take_capture(const std::string& path, std::string& text) {
    if (path.empty() || !REAL_ISFILE(path)) return false;
    text = STRING_FROM_FILE(path);
    KILLFILE(path);
    return true;
}

// The empty text is the success value that SPAWN_AND_WAIT passes on to its callers.
std::string failure_text(const std::string& app, int32_t code) {
    if (code == 0) return "";
    return TRIMPATH(app) + " reported failure, errorcode " + std::to_string(code);
}

void sleep_a_tick() { std::this_thread::sleep_for(std::chrono::milliseconds(400)); }

bool is_executable_file(const std::string& path) {
    struct stat st;
    // The regular-file test is needed because folders normally carry the execute permission too.
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// appname in folder, when it is a program there.
std::string program_in(const std::string& folder, const std::string& appname) {
    // For the root folder this gives "/wget" rather than "//wget".
    const std::string candidate = (folder == "/" ? "" : folder) + "/" + appname;
    return is_executable_file(candidate) ? candidate : "";
}

// A slash would let the name lead out of the folders being searched.
bool usable_helper_name(const std::string& appname) {
    return !appname.empty() && appname.find('/') == std::string::npos;
}

}  // namespace

int32_t SAFE_SHELL(const std::vector<std::string>& cmd, double timeout, bool log_it) {
    return run_waiting(cmd, timeout, log_it, nullptr);
}

// stderr_s is read as well as written: passing in "<ignore>" leaves the child's stderr alone and
// the text unchanged. The output goes to files rather than pipes, so a child that writes a lot
// cannot block while this side waits for it to end.
int32_t RUN_AND_GET_OUTPUT(const std::vector<std::string>& cmd, std::string& stdout_s,
                           std::string& stderr_s, bool log_it) {
    const bool grab_errors = stderr_s != "<ignore>";
    ChildStreams io;
    std::string out_path, err_path;
    io.stdout_fd = new_capture_file("temp_stdout", out_path);
    // On failure the path still holds the last name tried, which may belong to another file.
    // Clearing it makes take_capture report failure instead of reading and deleting that file.
    if (io.stdout_fd < 0) out_path.clear();
    if (grab_errors) {
        io.stderr_fd = new_capture_file("temp_stderr", err_path);
        if (io.stderr_fd < 0) err_path.clear();
    }
    int32_t r = run_waiting(cmd, 5.0, log_it, &io);
    // The child has its own copies of the descriptors.
    if (io.stdout_fd >= 0) close(io.stdout_fd);
    if (io.stderr_fd >= 0) close(io.stderr_fd);

    if (grab_errors && !take_capture(err_path, stderr_s)) {
        stderr_s = "(redirection failed)";
        r = -4445;
    }
    if (!take_capture(out_path, stdout_s)) {
        stdout_s.clear();
        // Added to the code already there: a clean exit without a stdout capture gives 4000, and
        // with both captures lost it is -4445 + 4000 = -445.
        r += 4000;
    }
    if (r != 0 || (grab_errors && !stderr_s.empty()))
        DEBUGINFO("safe_shell(" + (log_it ? std::string() : command_text(cmd)) +
                  ")=" + std::to_string(r) + " stderr:" + stderr_s);
    return r;
}

std::string SPAWN_AND_WAIT(const std::string& app, const std::vector<std::string>& args) {
    std::vector<std::string> cmd = {app};
    cmd.insert(cmd.end(), args.begin(), args.end());
    DEBUGINFO("spawn_and_wait " + command_text(cmd));
    // Each hook is optional and is tested before it is called, so this also works with none
    // installed.
    const HelperAppHooks& h = helperapp_hooks;

    if (h.gfx_backend_name && h.gfx_backend_name() == "console") {
        if (h.clear_console) h.clear_console();
        const int32_t code = SAFE_SHELL(cmd, 5.0, true);
        if (h.clear_console) h.clear_console();
        if (h.show_cleared_page) h.show_cleared_page();
        // A helper that failed says so here too, as on the windowed path.
        return code == -1 ? "Could not run " + app : failure_text(app, code);
    }

    if (h.wait_for_key_release) h.wait_for_key_release();
    ProcessHandle p = open_console_process(app, args);
    if (!p) return "Could not run " + app;
    int32_t code = 0;
    for (int dots = 0;;) {
        // begin_tick answers whether the user wants to cancel. The child is polled before that
        // answer is used, so a helper that ended during the same tick reports its result instead
        // of a cancellation.
        const bool cancelled = h.begin_tick && h.begin_tick(400);
        if (!process_running(p, &code)) break;
        if (cancelled) {
            kill_process(p);
            cleanup_process(p);
            if (h.read_input) h.read_input();
            return "User cancelled.";
        }
        // Runs 1, 2, 3, 4, 0 and round again, one step per tick.
        dots = (dots + 1) % 5;
        if (h.draw_wait) h.draw_wait(TRIMPATH(app), dots);
        if (h.end_tick)
            h.end_tick();
        else
            sleep_a_tick();
    }
    cleanup_process(p);
    return failure_text(app, code);
}

std::string FIND_SUPPORT_DIR() {
    std::string dir = program_dir() + "/support";
    if (ISDIR(dir) || MAKEDIR(dir) == 0) return dir;
    dir = SETTINGS_DIR + "/support";
    // With SETTINGS_DIR empty, dir would be "/support" in the root folder, hence the test before
    // anything is looked up or made.
    if (!SETTINGS_DIR.empty() && (ISDIR(dir) || MAKEDIR(dir) == 0)) return dir;
    showerror("Could not find or create a directory for support utilities");
    return "";
}

std::string FIND_HELPER_APP(const std::string& appname, bool try_install,
                            const std::string& download_url) {
    if (!usable_helper_name(appname)) return "";
    // A helper in the program's own folder wins over the support folders and PATH.
    const std::string beside = program_in(program_dir(), appname);
    if (!beside.empty()) return beside;
    return FIND_WINDOWS_HELPER_APP(appname, try_install, download_url);
}

std::string FIND_WINDOWS_HELPER_APP(const std::string& appname, bool, const std::string&) {
    if (!usable_helper_name(appname)) return "";
    // Both support folders are looked in, neither is made: a search must not
    // leave folders behind.
    std::vector<std::string> folders = {program_dir() + "/support"};
    if (!SETTINGS_DIR.empty()) folders.push_back(SETTINGS_DIR + "/support");
    // Relative PATH entries (and the empty one, the current folder) would let
    // whatever folder the player runs in supply the helper.
    const std::string path = os_detail::getenv_str("PATH");
    // Walks the entries between colons. "/usr/bin:bin" gives "/usr/bin", which is kept, then
    // "bin", which is dropped as relative; at is then 13, past the size of 12, and the loop ends.
    // An empty PATH makes one round that adds nothing.
    for (size_t at = 0; at <= path.size();) {
        size_t end = path.find(':', at);
        if (end == std::string::npos) end = path.size();
        const std::string dir = path.substr(at, end - at);
        if (!dir.empty() && dir[0] == '/') folders.push_back(dir);
        at = end + 1;
    }
    for (const auto& dir : folders) {
        const std::string found = program_in(dir, appname);
        if (!found.empty()) return found;
    }
    // Nothing is ever downloaded: installing acts as if it were not offered.
    return "";
}

// Tries wget first and falls back to curl when wget is absent or fails. True means that one of
// them reported success.
bool DOWNLOAD_FILE(const std::string& url, const std::string& destdir,
                   const std::string& forcefilename) {
    const std::string wget = FIND_HELPER_APP("wget");
    if (!wget.empty()) {
        std::vector<std::string> args;
        if (!forcefilename.empty())
            args = {"-O", destdir + "/" + forcefilename};
        else
            args = {"-N", "-P", destdir};
        args.push_back(url);
        const std::string failed = SPAWN_AND_WAIT(wget, args);
        if (failed.empty()) return true;
        VISIBLE_DEBUG("ERROR: wget download failed: " + failed);
    }
    const std::string curl = FIND_HELPER_APP("curl");
    if (!curl.empty()) {
        // curl has to be told its output name, so without a forced one the part of url after the
        // last slash is used.
        const std::string target = forcefilename.empty() ? TRIMPATH(url) : forcefilename;
        const std::string failed = SPAWN_AND_WAIT(curl, {"-o", destdir + "/" + target, url});
        if (failed.empty()) return true;
        VISIBLE_DEBUG("ERROR: curl download failed: " + failed);
    }
    VISIBLE_DEBUG("Download failed (tried both wget and curl)");
    return false;
}

bool OPEN_URL(const std::string& url) {
    const std::string failed = open_document(url);
    if (failed.empty()) return true;
    VISIBLE_DEBUG("Couldn't open " + url + ": " + failed);
    return false;
}

// appname may hold several alternatives separated by a space, in which case having one of them is
// enough.
std::string MISSING_HELPER_MESSAGE(const std::string& appname) {
    // Program files here have no extension.
    std::string msg = appname + (appname.find(' ') != std::string::npos
                                     ? " are both missing (only one required)."
                                     : " is missing.");
    msg += appname == "zorvik" ? " Check that it is in the same folder as velkor."
                               : " Check that it is in the support folder.";
    msg += "\nYou are using a nightly build. Did you unzip the nightly on top of a full install "
           "of a stable release, as you are meant to?";
    if (appname.find("oggenc") != std::string::npos || appname.find("madplay") != std::string::npos)
        msg += " The archive madplay+oggenc.zip can also be downloaded from " +
               MADPLAY_OGGENC_URL + ".";
    return msg;
}
