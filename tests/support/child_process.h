// Runs a program as a child from an argument vector (never through a shell),
// in a given folder and with extra environment entries, and waits for it; or
// runs an outside tool and gives what it printed.
// Header-only, for test programs of any folder.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace qeltest {

// The program's full path from PATH, or "" (tests fail naming the tool then).
inline std::string on_path(const std::string& name) {
    const char* path = getenv("PATH");
    std::stringstream dirs(path ? path : "");
    std::string dir;
    while (std::getline(dirs, dir, ':'))
        if (!dir.empty() && access((dir + "/" + name).c_str(), X_OK) == 0) return dir + "/" + name;
    return "";
}

// The exit code, or minus the signal number that killed the child.
inline int run_program(const std::vector<std::string>& args, const std::string& cwd,
                       const std::vector<std::string>& extra_env = {}) {
    std::vector<std::string> env;
    for (char** e = environ; *e; e++) env.emplace_back(*e);
    for (const auto& kv : extra_env) {
        const std::string key = kv.substr(0, kv.find('=') + 1);
        std::erase_if(env,
                      [&](const std::string& s) { return s.compare(0, key.size(), key) == 0; });
        env.push_back(kv);
    }
    std::vector<char*> argv, envp;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    argv.push_back(nullptr);
    envp.push_back(nullptr);

    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(cwd.c_str()) != 0) _exit(126);
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    if (pid < 0) return -1000;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1000;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

// Runs an outside tool found on PATH and gives its exit code as run_program
// does, or -1000 when it is not installed.
inline int run_tool(const std::vector<std::string>& args, const std::string& cwd = "/") {
    std::vector<std::string> argv = args;
    if (argv.empty() || (argv[0] = on_path(argv[0])).empty()) return -1000;
    return run_program(argv, cwd);
}

// The parent's side of a child writing into the pipe out: closes the write
// end, reads to the end, reaps the child (pid < 0: no child, nothing read),
// whose wait status goes to status when given.
inline std::string read_child_output(pid_t pid, int out[2], int* status = nullptr) {
    close(out[1]);
    std::string text;
    if (pid > 0) {
        char buf[4096];
        for (;;) {
            const ssize_t n = read(out[0], buf, sizeof buf);
            if (n > 0)
                text.append(buf, static_cast<size_t>(n));
            else if (n == 0 || errno != EINTR)
                break;
        }
        while (waitpid(pid, status, 0) < 0 && errno == EINTR) {
        }
    }
    close(out[0]);
    return text;
}

// What the program (found on PATH) writes to its standard output, read to the
// end; its standard error stays the test's unless with_stderr joins it to the
// output (for tools that report there). Empty when it cannot be started.
inline std::string program_output(const std::vector<std::string>& args, bool with_stderr = false) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int out[2];
    if (args.empty() || pipe(out) != 0) return "";
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        if (with_stderr) dup2(out[1], STDERR_FILENO);
        close(out[0]);
        close(out[1]);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    return read_child_output(pid, out);
}

// The user that folder permissions bind, for tests that run as root.
constexpr uid_t UNPRIVILEGED_ID = 65534;

// Runs fn in a forked child that, when the tests run as root, first gives up
// its rights for the user UNPRIVILEGED_ID, so that a folder's permissions
// hold for it. What fn answers comes back; "" when the child could not run or
// drop its rights. The child ends with _exit, running no destructors.
template <typename Fn>
inline std::string in_unprivileged_child(Fn fn) {
    int out[2];
    if (pipe(out) != 0) return "";
    const pid_t pid = fork();
    if (pid == 0) {
        close(out[0]);
        if (geteuid() == 0 && (setgid(UNPRIVILEGED_ID) != 0 || setuid(UNPRIVILEGED_ID) != 0)) _exit(1);
        const std::string answer = fn();
        ssize_t at = 0;
        while (at < static_cast<ssize_t>(answer.size())) {
            const ssize_t n = write(out[1], answer.data() + at, answer.size() - static_cast<size_t>(at));
            if (n <= 0) break;
            at += n;
        }
        _exit(0);
    }
    return read_child_output(pid, out);
}

}  // namespace qeltest

namespace qeltest {

// The "RMS amplitude" of what "sox FILE -n stat" printed, or -1.
inline double sox_rms_amplitude(const std::string& stat) {
    const size_t at = stat.find("RMS     amplitude:");
    if (at == std::string::npos) return -1;
    return std::strtod(stat.c_str() + at + 18, nullptr);
}

}  // namespace qeltest
