// A minimal HTTP/1.1 client over a TCP socket.
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "foundation/debuglog.h"
#include "foundation/os_posix.h"

int32_t HTTP_TIMEOUT_MS = 30000;

namespace {

// At least a millisecond: a zero limit would mean "wait forever" to the socket.
int limit_ms() { return HTTP_TIMEOUT_MS > 0 ? HTTP_TIMEOUT_MS : 1; }

// The system's text for err; a wait that ran out says how long it was.
std::string error_text(int err) {
    if (err == EAGAIN || err == EWOULDBLOCK || err == ETIMEDOUT)
        return "timed out after " + std::to_string(limit_ms()) + " ms";
    return get_windows_error(err);
}

// connect(2) that waits at most HTTP_TIMEOUT_MS: an address that never
// answers (or a server whose queue is full) would otherwise hold the caller
// for minutes. Leaves errno on failure.
bool connect_within_limit(int fd, const sockaddr* addr, socklen_t len) {
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) return false;
    int rc = connect(fd, addr, len);
    if (rc != 0 && errno == EINPROGRESS) {
        pollfd p = {fd, POLLOUT, 0};
        do rc = poll(&p, 1, limit_ms());
        while (rc < 0 && errno == EINTR);
        if (rc == 0) {
            errno = ETIMEDOUT;
            return false;
        }
        if (rc < 0) return false;
        int err = 0;
        socklen_t errlen = sizeof err;
        if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &errlen) != 0) return false;
        if (err != 0) {
            errno = err;
            return false;
        }
    } else if (rc != 0) {
        return false;
    }
    return fcntl(fd, F_SETFL, flags) == 0;
}

bool send_all(int fd, const char* p, size_t n) {
    while (n > 0) {
        const ssize_t w = send(fd, p, n, MSG_NOSIGNAL);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

void fail(HTTPRequest* req, const std::string& msg) {
    DEBUG(msg);
    req->failed = true;
}

}  // namespace

void HTTP_Request_init(HTTPRequest* req) {
    *req = HTTPRequest{};
}

void HTTP_Request_destroy(HTTPRequest* req) {
    *req = HTTPRequest{};
}

void HTTP_request(HTTPRequest* req, const std::string& url, const std::string& verb,
                  const void* data, size_t datalen) {
    req->started = true;
    std::string rest = url;
    if (rest.compare(0, 7, "http://") == 0) rest.erase(0, 7);
    const size_t slash = rest.find('/');
    const std::string hostport = rest.substr(0, slash);
    const std::string path = slash == std::string::npos ? "/" : rest.substr(slash);
    const size_t colon = hostport.find(':');
    const std::string server = hostport.substr(0, colon);
    std::string port = colon == std::string::npos ? "" : hostport.substr(colon + 1);
    if (port.empty()) {
        const servent* s = getservbyname("http", "tcp");
        port = std::to_string(s ? ntohs(static_cast<uint16_t>(s->s_port)) : 80);
    }
    DEBUGINFO("server " + server + " port " + port + " path " + path);

    addrinfo hints = {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int gai = getaddrinfo(server.c_str(), port.c_str(), &hints, &found);
    if (gai != 0) return fail(req, "connect(" + server + ") error: " + gai_strerror(gai));
    int fd = -1;
    int err = 0;
    bool made_socket = false;
    for (addrinfo* a = found; a; a = a->ai_next) {
        fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) {
            err = errno;
            continue;
        }
        made_socket = true;
        if (connect_within_limit(fd, a->ai_addr, a->ai_addrlen)) break;
        err = errno;
        close(fd);
        fd = -1;
    }
    freeaddrinfo(found);
    if (fd < 0)
        return fail(req, (made_socket ? "connect(" : "socket(") + server +
                             ") error: " + error_text(err));

    // A server that stops reading, or keeps the connection open without
    // answering, must not hold the program forever either.
    const timeval tv = {limit_ms() / 1000, (limit_ms() % 1000) * 1000};
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);

    std::string head = verb + " " + path + " HTTP/1.1\r\nHost: " + server + ":" + port +
                       "\r\nUser-Agent: QELMARIN\r\n";
    if (data && datalen > 0) head += "Content-Length: " + std::to_string(datalen) + "\r\n";
    head += "\r\n";
    if (!send_all(fd, head.data(), head.size()) ||
        (data && datalen > 0 && !send_all(fd, static_cast<const char*>(data), datalen))) {
        const int e = errno;
        close(fd);
        return fail(req, "send(" + server + ") error: " + error_text(e));
    }
    shutdown(fd, SHUT_WR);

    char buf[4096];
    for (;;) {
        const ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n > 0) {
            req->response.append(buf, static_cast<size_t>(n));
            continue;
        }
        if (n == 0) break;
        if (errno == EINTR) continue;
        const int e = errno;
        close(fd);
        return fail(req, "recv(" + server + ") error: " + error_text(e));
    }
    close(fd);
    DEBUGINFO(req->response);

    int status = 0;
    char msg[64] = "";
    if (std::sscanf(req->response.c_str(), "HTTP/%*d.%*d %d %63[^\r]\r\n", &status, msg) < 2) {
        char line[51] = "";
        std::sscanf(req->response.c_str(), "%50s", line);
        return fail(req, std::string("Couldn't parse HTTP header line: ") + line);
    }
    req->status = status;
    req->statusmsg = msg;
    const size_t blank = req->response.find("\r\n\r\n");
    if (blank != std::string::npos) {
        req->body = req->response.substr(blank + 4);
        req->body_len = req->body.size();
    }
}
