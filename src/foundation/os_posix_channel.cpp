// The editor channel's transport over a Unix-domain stream socket.
//
// The socket itself stays blocking: reads that must not wait pass
// MSG_DONTWAIT, and writes block until every byte is taken. Every error
// closes the channel, so the caller sees a null variable and stops.
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>

#include "foundation/debuglog.h"
#include "foundation/os_posix.h"

namespace {

constexpr size_t READ_CHUNK = 4096;

bool make_address(const std::string& path, sockaddr_un& addr) {
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof addr.sun_path ||
        path.find('\0') != std::string::npos) {
        errno = path.empty() ? ENOENT : ENAMETOOLONG;
        return false;
    }
    std::memcpy(addr.sun_path, path.data(), path.size());
    return true;
}

// The user id of the socket's other end, or false when the system will not say.
bool peer_uid(int fd, uint32_t& uid) {
    struct ucred cred;
    socklen_t len = sizeof cred;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
    uid = cred.uid;
    return true;
}

// Logs and says no unless the other end is this user.
bool check_peer(int fd, const char* who) {
    uint32_t uid = 0;
    if (!peer_uid(fd, uid)) {
        DEBUG(std::string(who) + ": could not check the peer: " + get_windows_error(errno));
        return false;
    }
    if (!channel_peer_uid_allowed(uid)) {
        DEBUG(std::string(who) + ": refusing peer of user id " + std::to_string(uid));
        return false;
    }
    return true;
}

IPCChannel new_channel(int fd) {
    auto rec = std::make_unique<NAMEDPIPEINFO>();
    rec->FH = fd;
    rec->HASCONNECTED = fd >= 0;
    return rec.release();
}

// The server end takes a waiting client without blocking; true once connected.
bool accept_waiting(IPCChannel channel) {
    if (channel->FH >= 0) return true;
    if (channel->listen_fd < 0) return false;
    for (;;) {
        const int fd = accept4(channel->listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) return false;
        if (check_peer(fd, "channel accept")) {
            channel->FH = fd;
            channel->HASCONNECTED = true;
            return true;
        }
        close(fd);
    }
}

// Reads what is there into the channel's buffer. Returns the byte count, 0 at
// the end of the stream, -1 on error (errno set; EAGAIN: nothing waiting).
ssize_t receive(IPCChannel channel, bool wait) {
    char buf[READ_CHUNK];
    ssize_t n;
    do n = recv(channel->FH, buf, sizeof buf, wait ? 0 : MSG_DONTWAIT);
    while (n < 0 && errno == EINTR);
    if (n > 0) channel->inbuf.append(buf, static_cast<size_t>(n));
    return n;
}

// Opening over a channel still in use closes the old one first.
void close_forgotten(IPCChannel& channel, const char* who) {
    if (!channel) return;
    DEBUG(std::string(who) + ": forgot to close");
    channel_close(channel);
}

bool take_line(IPCChannel channel, std::string& line_in) {
    const size_t lf = channel->inbuf.find('\n');
    if (lf == std::string::npos) return false;
    line_in.assign(channel->inbuf, 0, lf);
    channel->inbuf.erase(0, lf + 1);
    return true;
}

}  // namespace

bool channel_peer_uid_allowed(uint32_t peer_uid) {
    return peer_uid == static_cast<uint32_t>(geteuid());
}

bool channel_open_client(IPCChannel& channel, const std::string& chan_name) {
    close_forgotten(channel, "channel_open_client");
    sockaddr_un addr;
    int fd = -1;
    if (!make_address(chan_name, addr) ||
        (fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) < 0 ||
        connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        DEBUG("channel_open_client: could not open: " + get_windows_error(errno));
        if (fd >= 0) close(fd);
        return false;
    }
    if (!check_peer(fd, "channel_open_client")) {
        close(fd);
        return false;
    }
    channel = new_channel(fd);
    return true;
}

bool channel_open_server(IPCChannel& channel, const std::string& chan_name) {
    close_forgotten(channel, "channel_open_server");
    sockaddr_un addr;
    int fd = -1;
    // Owner-only from the start: the socket file takes the mode of the socket.
    if (!make_address(chan_name, addr) ||
        (fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0)) < 0 ||
        fchmod(fd, 0600) != 0 ||
        bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        DEBUG("Could not open IPC channel: " + get_windows_error(errno));
        if (fd >= 0) close(fd);
        return false;
    }
    if (listen(fd, 1) != 0) {
        DEBUG("ConnectNamedPipe error: " + get_windows_error(errno));
        close(fd);
        unlink(chan_name.c_str());
        return false;
    }
    channel = new_channel(-1);
    channel->listen_fd = fd;
    channel->socket_path = chan_name;
    accept_waiting(channel);
    return true;
}

bool channel_wait_for_client_connection(IPCChannel& channel, int32_t timeout_ms) {
    if (!channel) return false;
    if (channel->HASCONNECTED) return true;
    const auto start = std::chrono::steady_clock::now();
    const auto deadline = start + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        if (accept_waiting(channel)) {
            const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now() - start);
            DEBUGINFO("Channel connection received (after " + std::to_string(ms.count()) + "ms)");
            return true;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            DEBUG("timeout while waiting for channel connection");
            return false;
        }
        struct pollfd p = {channel->listen_fd, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left.count())) < 0 && errno != EINTR) {
            DEBUG("error waiting for channel connection: " + get_windows_error(errno));
            return false;
        }
    }
}

bool channel_write(IPCChannel& channel, const void* buf, size_t buflen) {
    if (!channel) return false;
    const char* bytes = static_cast<const char*>(buf);
    size_t done = 0;
    int err = ENOTCONN;
    if (accept_waiting(channel)) {
        while (done < buflen) {
            const ssize_t n = send(channel->FH, bytes + done, buflen - done, MSG_NOSIGNAL);
            if (n < 0) {
                if (errno == EINTR) continue;
                err = errno;
                break;
            }
            done += static_cast<size_t>(n);
        }
        if (done == buflen) return true;
    }
    DEBUGINFO("channel_write error (closing) (wrote " + std::to_string(done) + " of " +
              std::to_string(buflen) + "): " + get_windows_error(err));
    channel_close(channel);
    return false;
}

bool channel_write_line(IPCChannel& channel, const std::string& buf) {
    const std::string line = buf + "\n";
    return channel_write(channel, line.data(), line.size());
}

bool channel_input_line(IPCChannel& channel, std::string& line_in) {
    line_in.clear();
    if (!channel) return false;
    if (take_line(channel, line_in)) return true;
    if (channel->inbuf.empty()) {
        // A server end with no client yet simply has nothing to read.
        if (!accept_waiting(channel)) return false;
        const ssize_t n = receive(channel, false);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return false;
        if (n <= 0) {
            DEBUGINFO("PeekNamedPipe error (closing) : " +
                      (n == 0 ? std::string("the other end has closed the channel")
                              : get_windows_error(errno)));
            channel_close(channel);
            return false;
        }
    }
    // Part of a line is here: wait for the rest of it.
    while (!take_line(channel, line_in)) {
        const ssize_t n = receive(channel, true);
        if (n <= 0) {
            DEBUGINFO("pipe read error (closing): " +
                      (n == 0 ? std::string("the channel ended inside a line")
                              : get_windows_error(errno)));
            channel_close(channel);
            return false;
        }
    }
    return true;
}

void channel_close(IPCChannel& channel) {
    if (!channel) return;
    std::unique_ptr<NAMEDPIPEINFO> rec(channel);
    channel = nullptr;
    if (rec->FH >= 0) close(rec->FH);
    if (rec->listen_fd >= 0) {
        close(rec->listen_fd);
        unlink(rec->socket_path.c_str());
    }
}

ProcessHandle open_piped_process(const std::string& program, const std::vector<std::string>& args,
                                 IPCChannel& iopipe) {
    if (iopipe) {
        DEBUG("Error: open_piped_process found open IPCChannel argument");
        channel_close(iopipe);
    }
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) {
        DEBUG("open_piped_process failed. " + get_windows_error(errno));
        return nullptr;
    }
    ChildStreams io;
    io.stdin_fd = fds[1];
    io.stdout_fd = fds[1];
    ProcessHandle p = open_process(program, args, true, false, &io);
    close(fds[1]);
    if (!p) {
        close(fds[0]);
        return nullptr;
    }
    iopipe = new_channel(fds[0]);
    return p;
}
