/*
 * Looks programs up on PATH and runs them as child processes with all three standard streams
 * piped. A test asks need_tool first, which records a gtest failure if the lookup finds nothing,
 * and then calls run_tool. That call forks, feeds the input and collects both outputs in one poll
 * loop, and reaps the child only after both outputs have closed.
 */
#include "support/tools.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

namespace qeltest {

std::string find_tool(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "";
    // For "/bin:/usr/bin" (13 characters) the entries start at 0 and 5; at then becomes 14 and the
    // loop ends. Empty entries are skipped, not read as the current directory.
    for (size_t at = 0; at <= dirs.size();) {
        size_t end = dirs.find(':', at);
        if (end == std::string::npos) end = dirs.size();
        const std::string dir = dirs.substr(at, end - at);
        at = end + 1;
        if (dir.empty()) continue;
        const std::string candidate = dir + "/" + name;
        struct stat st;
        if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
            access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return "";
}

bool need_tool(const std::string& name, const std::string& package) {
    if (!find_tool(name).empty()) return true;
    ADD_FAILURE() << "this test needs the program " << name << " (Debian package " << package
                  << "; scripts/packages.sh installs it)";
    return false;
}

ToolRun run_tool(const std::vector<std::string>& args, const std::string& input) {
    ToolRun run;
    if (args.empty()) return run;
    // A program that ends without reading its input must not kill the test.
    static const bool ignored = (signal(SIGPIPE, SIG_IGN), true);
    (void)ignored;
    int in[2], out[2], err[2];
    if (pipe(in) != 0) return run;
    if (pipe(out) != 0 || pipe(err) != 0) return run;
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        dup2(err[1], STDERR_FILENO);
        // The child must drop its own copy of in[1], or its standard input would never reach end
        // of file.
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
        // An ignored signal stays ignored across exec, so the default is restored for the program.
        signal(SIGPIPE, SIG_DFL);
        execvp(argv[0], argv.data());
        // Reached only when exec fails: the caller then sees code 127.
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    close(err[1]);
    if (pid < 0) {
        for (int fd : {in[1], out[0], err[0]}) close(fd);
        return run;
    }
    // Feed the input and drain both outputs together, so that no pipe fills up.
    size_t fed = 0;
    if (input.empty()) {
        close(in[1]);
        in[1] = -1;
    } else {
        // A blocking write of a large input could stall here while the child stalls on a full
        // output pipe.
        fcntl(in[1], F_SETFL, O_NONBLOCK);
    }
    bool out_open = true, err_open = true;
    char buf[65536];
    while (out_open || err_open) {
        pollfd fds[3] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}, {in[1], POLLOUT, 0}};
        // poll skips negative descriptors and leaves their revents 0.
        if (!out_open) fds[0].fd = -1;
        if (!err_open) fds[1].fd = -1;
        if (poll(fds, 3, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (in[1] >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
            const ssize_t n = write(in[1], input.data() + fed, input.size() - fed);
            if (n > 0) fed += (size_t)n;
            if (n < 0 || fed == input.size()) {
                close(in[1]);
                in[1] = -1;
            }
        }
        for (int i = 0; i < 2; i++) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            const ssize_t n = read(fds[i].fd, buf, sizeof buf);
            if (n > 0)
                (i == 0 ? run.out : run.err).append(buf, (size_t)n);
            else
                (i == 0 ? out_open : err_open) = false;
        }
    }
    // A program may close its outputs with input left over; closing this end before the wait lets
    // it see end of file.
    if (in[1] >= 0) close(in[1]);
    close(out[0]);
    close(err[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return run;
    // Exit status 3 gives 3; death by SIGKILL gives -9.
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    return run;
}

}  // namespace qeltest
