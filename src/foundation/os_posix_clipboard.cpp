// The clipboard: the X11 clipboard selection through the xclip or xsel
// program when one is on PATH and a display is set, else a clipboard kept in
// this process. The helpers get the text on standard input and give it on
// standard output; nothing passes through a shell.
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "foundation/debuglog.h"
#include "foundation/encoding.h"
#include "foundation/errors.h"
#include "foundation/os_posix.h"

namespace {

constexpr int HELPER_TIMEOUT_MS = 2000;

std::mutex local_mutex;
std::string local_text;

struct Helper {
    std::string program;
    std::vector<std::string> set_args, get_args;
};

std::string find_on_path(const std::string& name) {
    const char* path = std::getenv("PATH");
    if (!path) return "";
    const std::string dirs = path;
    for (size_t at = 0; at <= dirs.size();) {
        size_t end = dirs.find(':', at);
        if (end == std::string::npos) end = dirs.size();
        const std::string dir = dirs.substr(at, end - at);
        at = end + 1;
        // Only absolute folders: a helper is never taken from wherever the
        // current folder happens to be (a game's folder, say).
        if (dir.empty() || dir[0] != '/') continue;
        const std::string candidate = dir + "/" + name;
        struct stat st;
        if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
            access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return "";
}

// The X11 helper to use, or false for the in-process clipboard.
bool find_helper(Helper& h) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) return false;
    const Helper known[] = {
        {"xclip", {"-selection", "clipboard", "-in"}, {"-selection", "clipboard", "-out"}},
        {"xsel", {"--clipboard", "--input"}, {"--clipboard", "--output"}},
    };
    for (const auto& k : known) {
        const std::string where = find_on_path(k.program);
        if (!where.empty()) {
            h = k;
            h.program = where;
            return true;
        }
    }
    return false;
}

// Runs the helper with input on its standard input, collecting its standard
// output. True when it ended with exit code 0 within the time limit.
bool run_helper(const std::string& program, const std::vector<std::string>& args,
                const std::string& input, std::string* output) {
    // Socket pairs rather than pipes: a send to a helper that has gone fails
    // with EPIPE instead of raising SIGPIPE in the player.
    int in[2] = {-1, -1}, out[2] = {-1, -1};
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, in) != 0 ||
        (output && socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, out) != 0)) {
        WIN_SetError("clipboard");
        for (int fd : {in[0], in[1], out[0], out[1]})
            if (fd >= 0) close(fd);
        return false;
    }
    ChildStreams io;
    io.stdin_fd = in[1];
    // When setting, the helper may stay behind to serve the selection: it must
    // not hold on to the player's own output.
    if (output)
        io.stdout_fd = out[1];
    else
        io.stdout_path = "/dev/null";
    io.stderr_path = "/dev/null";
    ProcessHandle p = open_process(program, args, true, false, &io);
    close(in[1]);
    if (output) close(out[1]);
    if (!p) {
        close(in[0]);
        if (output) close(out[0]);
        return false;
    }
    bool ok = true;
    for (size_t done = 0; done < input.size();) {
        const ssize_t n = send(in[0], input.data() + done, input.size() - done, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        done += static_cast<size_t>(n);
    }
    close(in[0]);
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(HELPER_TIMEOUT_MS);
    if (output) {
        char buf[4096];
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            struct pollfd pf = {out[0], POLLIN, 0};
            if (left.count() <= 0 || poll(&pf, 1, static_cast<int>(left.count())) == 0) {
                ok = false;
                break;
            }
            const ssize_t n = recv(out[0], buf, sizeof buf, MSG_DONTWAIT);
            if (n > 0)
                output->append(buf, static_cast<size_t>(n));
            else if (n == 0)
                break;
            else if (errno != EINTR && errno != EAGAIN) {
                ok = false;
                break;
            }
        }
        close(out[0]);
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    const int32_t code =
        wait_for_process(p, std::max<int32_t>(static_cast<int32_t>(left.count()), 1));
    if (code != 0) {
        DEBUGINFO("clipboard: " + program + " ended with " + std::to_string(code));
        ok = false;
    }
    return ok;
}

}  // namespace

int WIN_SetError(const char* prefix) {
    const int err = errno;
    debugc(errInfo, std::string(prefix) + ": " + get_windows_error(err));
    return -1;
}

int WIN_SetClipboardText(void*, const char* text) {
    const std::string t = text ? text : "";
    if (utf8_length(t.c_str()) < 0) {
        debugc(errInfo, "Couldn't set clipboard data: the text is not UTF-8");
        return -1;
    }
    Helper h;
    if (find_helper(h)) {
        if (run_helper(h.program, h.set_args, t, nullptr)) return 0;
        debugc(errInfo, "Couldn't set clipboard data: " + h.program + " failed");
        return -1;
    }
    std::lock_guard<std::mutex> lock(local_mutex);
    local_text = t;
    return 0;
}

std::string WIN_GetClipboardText(void*) {
    Helper h;
    if (find_helper(h)) {
        std::string out;
        if (run_helper(h.program, h.get_args, "", &out)) return out;
        return "";
    }
    std::lock_guard<std::mutex> lock(local_mutex);
    return local_text;
}

bool WIN_HasClipboardText(void* hWindow) {
    const std::string t = WIN_GetClipboardText(hWindow);
    return !t.empty() && t[0] != '\0';
}
