// The HTTP client against a one-shot server on the loopback interface.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "foundation/os_posix.h"
#include "support/scoped.h"

using namespace qeltest;

namespace {

// Accepts one connection, reads the request to its end, answers with reply.
struct OneShotServer {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int port = 0;
    // Filled by the worker and read by the test without a lock. That works because the worker is
    // done with it before it replies, and the test looks only after the reply has come back.
    std::string request;
    std::thread worker;

    explicit OneShotServer(std::string reply) {
        sockaddr_in addr = {};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        // The port in the zeroed address is 0, so the system picks a free one; getsockname then
        // reports which.
        EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        EXPECT_EQ(listen(fd, 1), 0);
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
        port = ntohs(addr.sin_port);
        // Started last, when the socket is listening and port is set. The reply is captured by
        // value because the parameter is gone once the constructor returns.
        worker = std::thread([this, reply] {
            const int c = accept(fd, nullptr, nullptr);
            // Reached when the destructor shuts the socket down before a client has come.
            if (c < 0) return;
            char buf[1024];
            ssize_t n;
            // The loop ends only when the client finishes its sending side. A client that kept it
            // open while waiting for the reply would leave both ends waiting.
            while ((n = recv(c, buf, sizeof buf, 0)) > 0)
                request.append(buf, static_cast<size_t>(n));
            (void)!send(c, reply.data(), reply.size(), MSG_NOSIGNAL);
            // The replies carry no Content-Length, so closing the connection is what marks the end
            // of the body.
            close(c);
        });
    }
    ~OneShotServer() {
        // Shutting down first wakes a worker still blocked in accept, which join would otherwise
        // wait for without end. The descriptor is closed last, so the worker never uses a number
        // that has been handed out again.
        shutdown(fd, SHUT_RDWR);
        worker.join();
        close(fd);
    }
    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port) + path;
    }
};

}  // namespace

TEST(Http, RequestAndResponse) {
    // The first reply has a blank line inside its body, so the header must end at the first blank
    // line and the second one must be kept.
    const struct {
        const char* verb;
        const char* path;
        std::string data;
        std::string reply;
        int32_t status;
        std::string statusmsg, body;
    } cases[] = {
        {"GET", "/news.txt", "",
         "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\nhello\r\n\r\nworld", 200, "OK",
         "hello\r\n\r\nworld"},
        {"POST", "/report", "a=1&b=2", "HTTP/1.0 404 Not Found\r\n\r\n", 404, "Not Found", ""},
        {"GET", "", "", "HTTP/1.1 500 Internal Server Error\r\n\r\nx", 500, "Internal Server Error",
         "x"},
    };
    for (const auto& c : cases) {
        OneShotServer server(c.reply);
        HTTPRequest req;
        HTTP_Request_init(&req);
        HTTP_request(&req, server.url(c.path), c.verb, c.data.empty() ? nullptr : c.data.data(),
                     c.data.size());
        EXPECT_FALSE(req.failed) << c.path;
        EXPECT_TRUE(req.started);
        EXPECT_EQ(req.status, c.status) << c.path;
        EXPECT_EQ(req.statusmsg, c.statusmsg) << c.path;
        EXPECT_EQ(req.body, c.body) << c.path;
        EXPECT_EQ(req.body_len, c.body.size());
        // The raw response keeps the status line and headers, while body holds only what follows
        // the blank line.
        EXPECT_EQ(req.response, c.reply);
        // An empty path is requested as "/", and the Host header names the port.
        const std::string head = std::string(c.verb) + " " + (*c.path ? c.path : "/") +
                                 " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server.port) +
                                 "\r\n";
        EXPECT_EQ(server.request.substr(0, head.size()), head) << c.path;
        // Compared to the last byte, so an extra header would fail. Content-Length appears only
        // when data is sent: "a=1&b=2" gives 7.
        EXPECT_EQ(
            server.request.substr(head.size()),
            "User-Agent: QELMARIN\r\n" +
                (c.data.empty() ? std::string()
                                : "Content-Length: " + std::to_string(c.data.size()) + "\r\n") +
                "\r\n" + c.data)
            << c.path;
        HTTP_Request_destroy(&req);
    }
}

TEST(Http, FailuresSetTheFailedFlag) {
    {
        OneShotServer server("garbage here\r\n\r\n");
        LogSandbox log;
        HTTPRequest req;
        HTTP_request(&req, server.url("/"), "GET", nullptr, 0);
        EXPECT_TRUE(req.failed);
        EXPECT_TRUE(logged(log, "Couldn't parse HTTP header line: garbage")) << log.log();
    }
    int port;
    {
        // Opened and destroyed just to learn a port that nobody listens on any more, so the
        // connect below is refused.
        OneShotServer closed("");
        port = closed.port;
    }
    LogSandbox log;
    HTTPRequest req;
    HTTP_request(&req, "127.0.0.1:" + std::to_string(port) + "/x", "GET", nullptr, 0);
    EXPECT_TRUE(req.failed);
    EXPECT_TRUE(logged(log, "server 127.0.0.1 port " + std::to_string(port) + " path /x"))
        << log.log();
    EXPECT_TRUE(logged(log, "connect(127.0.0.1) error: Connection refused")) << log.log();
}

namespace {

// A peer on the loopback interface that stalls one step of a request.
struct StalledServer {
    // The kinds follow the steps of a request: connect, send, receive. Each lets the steps before
    // it succeed, so the time limit is met in the intended one.
    enum Kind { never_accepts, never_reads, never_answers };
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int filler = -1;
    int port = 0;
    // Written by the destructor's thread while the worker reads it, hence atomic.
    std::atomic<bool> stop{false};
    std::thread worker;

    explicit StalledServer(Kind kind) {
        // Small buffers: a peer that stops reading is noticed after a few
        // kilobytes instead of megabytes.
        const int small = 4096;
        // Set before listen, because accepted connections take their buffer size from the
        // listening socket.
        setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        sockaddr_in addr = {};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        // A backlog of 0 holds one connection that nobody accepts; the
        // system then ignores further attempts, so they never connect.
        EXPECT_EQ(listen(fd, 0), 0);
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
        port = ntohs(addr.sin_port);
        if (kind == never_accepts) {
            // Takes the one place in the queue and holds it until the destructor runs. No worker
            // is started, so nothing ever frees that place for the client under test.
            filler = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            EXPECT_EQ(connect(filler, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
            return;
        }
        worker = std::thread([this, kind] {
            const int c = accept(fd, nullptr, nullptr);
            if (c < 0) return;
            // Here the request is read to its end and then left without an answer. For never_reads
            // this is skipped, so the buffers fill and the client's send stalls.
            if (kind == never_answers) {
                char buf[1024];
                while (recv(c, buf, sizeof buf, 0) > 0) {
                }
            }
            while (!stop) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            close(c);
        });
    }
    ~StalledServer() {
        // Must come before the join, since the worker stays in its sleep loop until it sees the
        // flag. In the never_accepts case there is no worker to join.
        stop = true;
        shutdown(fd, SHUT_RDWR);
        if (worker.joinable()) worker.join();
        if (filler >= 0) close(filler);
        close(fd);
    }
};

// The old limit is saved by the member initializer, before the constructor body overwrites it, and
// put back on every way out of the scope, a failed check included.
struct ShortTimeout {
    int32_t saved = HTTP_TIMEOUT_MS;
    explicit ShortTimeout(int32_t ms) { HTTP_TIMEOUT_MS = ms; }
    ~ShortTimeout() { HTTP_TIMEOUT_MS = saved; }
};

}  // namespace

TEST(Http, EveryStepGivesUpAfterTheLimit) {
    // Checked before the limit is shortened, so this pins the default.
    EXPECT_EQ(HTTP_TIMEOUT_MS, 30000);
    ShortTimeout limit(300);
    // 32 << 20 is 33,554,432 bytes, far more than the small receive buffer takes in, so the send
    // cannot finish against a peer that does not read.
    const std::vector<char> upload(32 << 20, 'u');
    const struct {
        StalledServer::Kind kind;
        const char* what;
        const char* message;
    } cases[] = {
        {StalledServer::never_accepts, "never accepts", "connect(127.0.0.1) error: timed out after 300 ms"},
        {StalledServer::never_reads, "never reads", "send(127.0.0.1) error: timed out after 300 ms"},
        {StalledServer::never_answers, "never answers", "recv(127.0.0.1) error: timed out after 300 ms"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StalledServer server(c.kind);
        LogSandbox log;
        HTTPRequest req;
        // Only the sending case needs a body; the other two use a plain GET so that they stall in
        // their own step.
        const bool big = c.kind == StalledServer::never_reads;
        const auto t0 = std::chrono::steady_clock::now();
        HTTP_request(&req, "http://127.0.0.1:" + std::to_string(server.port) + "/", big ? "POST" : "GET",
                     big ? upload.data() : nullptr, big ? upload.size() : 0);
        const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        EXPECT_TRUE(req.failed);
        EXPECT_TRUE(logged(log, c.message)) << log.log();
        // Far below the default limit, however loaded the machine.
        EXPECT_LT(waited, 20.0);
    }
}
