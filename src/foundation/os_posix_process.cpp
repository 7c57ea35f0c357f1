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
#include "foundation/folders.h"
#include "foundation/os_posix.h"
#include "foundation/os_posix_internal.h"
#include "foundation/paths.h"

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
        orphans[i] = orphans.back();
        orphans.pop_back();
    }
}

std::string describe_command(const std::string& program, const std::vector<std::string>& args) {
    std::string text;
    for (const auto& a : args) text += (text.empty() ? "" : " ") + a;
    return "CreateProcess(" + program + ", " + text + ")";
}

// Collects the exit status once the child has ended, without waiting.
// Returns true when the child has ended (now or before).
bool reap(ProcessInfo* p) {
    if (p->finished) return true;
    int status = 0;
    pid_t r;
    do r = waitpid(p->pid, &status, WNOHANG);
    while (r < 0 && errno == EINTR);
    if (r == 0) return false;
    p->finished = true;
    if (r < 0) {
        // Someone else reaped it (or it was never ours): it is gone, code unknown.
        DEBUG("process_running failed: " + get_windows_error(errno));
        p->exitcode = -1;
    } else if (p->killed) {
        p->exitcode = 1;
    } else if (WIFEXITED(status)) {
        p->exitcode = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        p->exitcode = 128 + WTERMSIG(status);
    }
    return true;
}

ProcessHandle start_child(const std::string& program, const std::vector<std::string>& args,
                          const ChildStreams& io) {
    reap_orphans();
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
    const int err = program.find('/') == std::string::npos
                        ? posix_spawnp(&pid, program.c_str(), &actions, &attr, argv.data(), environ)
                        : posix_spawn(&pid, program.c_str(), &actions, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (err != 0) {
        DEBUG(describe_command(program, args) + " failed: " + get_windows_error(err));
        return nullptr;
    }
    auto p = std::make_unique<ProcessInfo>();
    p->pid = pid;
    return p.release();
}

}  // namespace

ProcessHandle open_process(const std::string& program, const std::vector<std::string>& args, bool,
                           bool, const ChildStreams* io) {
    return start_child(program, args, io ? *io : ChildStreams{});
}

ProcessHandle open_console_process(const std::string& program,
                                   const std::vector<std::string>& args) {
    ChildStreams io;
    io.inherit_stdin = true;
    return start_child(program, args, io);
}

bool process_running(ProcessHandle process, int32_t* exitcode) {
    if (!process) return false;
    if (!reap(process)) return true;
    if (exitcode) *exitcode = process->exitcode;
    return false;
}

int32_t wait_for_process(ProcessHandle& process, int32_t timeoutms) {
    if (!process) return -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutms);
    auto nap = std::chrono::milliseconds(1);
    int32_t code = -2;
    for (;;) {
        if (!process_running(process, &code)) break;
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) {
            code = -2;
            kill_process(process);
            break;
        }
        std::this_thread::sleep_for(
            std::min<std::chrono::steady_clock::duration>(nap, deadline - now));
        if (nap < std::chrono::milliseconds(10)) nap *= 2;
    }
    cleanup_process(process);
    return code;
}

void kill_process(ProcessHandle process) {
    if (!process || process->finished) return;
    if (kill(process->pid, SIGKILL) != 0) {
        DEBUG("TerminateProcess failed: " + get_windows_error(errno));
    } else {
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

void cleanup_process(ProcessHandle& process) {
    if (!process) return;
    std::unique_ptr<ProcessInfo> owned(process);
    process = nullptr;
    if (!reap(owned.get())) {
        std::lock_guard<std::mutex> lock(orphans_mutex);
        orphans.push_back(owned->pid);
    }
    reap_orphans();
}

int32_t get_process_id() {
    return static_cast<int32_t>(getpid());
}

std::string get_process_path(int32_t pid) {
    const std::string proc = "/proc/" + std::to_string(pid);
    struct stat st;
    if (pid <= 0 || stat(proc.c_str(), &st) != 0) return "";
    char buf[4096];
    const ssize_t n = readlink((proc + "/exe").c_str(), buf, sizeof buf - 1);
    const int err = errno;
    // An ended child that nobody reaped yet still has its folder but no image.
    char state = 0;
    if (FILE* f = std::fopen((proc + "/stat").c_str(), "r")) {
        if (std::fscanf(f, "%*d (%*[^)]) %c", &state) != 1) state = 0;
        std::fclose(f);
    }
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
    int32_t code = 0;
    while (process_running(p, &code) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    cleanup_process(p);
    if (code == 0) return "";
    return "xdg-open could not open " + filename + " (exit code " + std::to_string(code) + ")";
}

// ---- Helper programs ------------------------------------------------------------

int32_t SAFE_SHELL(const std::vector<std::string>& cmd, double timeout, bool log_it) {
    if (cmd.empty()) return -1;
    if (log_it) {
        std::string line;
        for (const auto& word : cmd) line += (line.empty() ? "" : " ") + ESCAPE_FILENAME(word);
        DEBUGINFO(line);
    }
    const double ms = std::nearbyint(1000.0 * timeout);
    const int32_t limit = !(ms > 0) ? 0 : ms >= 2147483647.0 ? INT32_MAX : (int32_t)ms;
    ProcessHandle p =
        open_process(cmd[0], std::vector<std::string>(cmd.begin() + 1, cmd.end()), true, false);
    return wait_for_process(p, limit);
}

namespace {

bool is_executable_file(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::string FIND_HELPER_APP(const std::string& appname, bool, const std::string&) {
    if (appname.empty() || appname.find('/') != std::string::npos) return "";
    std::vector<std::string> folders = {program_dir(), program_dir() + "/support"};
    if (!SETTINGS_DIR.empty()) folders.push_back(SETTINGS_DIR + "/support");
    // Relative PATH entries (and the empty one, the current folder) would let
    // whatever folder the player runs in supply the helper.
    const std::string path = os_detail::getenv_str("PATH");
    for (size_t at = 0; at <= path.size();) {
        size_t end = path.find(':', at);
        if (end == std::string::npos) end = path.size();
        const std::string dir = path.substr(at, end - at);
        if (!dir.empty() && dir[0] == '/') folders.push_back(dir);
        at = end + 1;
    }
    for (const auto& dir : folders) {
        const std::string candidate = (dir == "/" ? "" : dir) + "/" + appname;
        if (is_executable_file(candidate)) return candidate;
    }
    return "";
}
