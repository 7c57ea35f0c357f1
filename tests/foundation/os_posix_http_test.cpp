// The HTTP client against a one-shot server on the loopback interface.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <thread>

#include "foundation/os_posix.h"
#include "support/scoped.h"

using namespace qeltest;

namespace {

// Accepts one connection, reads the request to its end, answers with reply.
struct OneShotServer {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int port = 0;
    std::string request;
    std::thread worker;

    explicit OneShotServer(std::string reply) {
        sockaddr_in addr = {};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        EXPECT_EQ(listen(fd, 1), 0);
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
        port = ntohs(addr.sin_port);
        worker = std::thread([this, reply] {
            const int c = accept(fd, nullptr, nullptr);
            if (c < 0) return;
            char buf[1024];
            ssize_t n;
            while ((n = recv(c, buf, sizeof buf, 0)) > 0)
                request.append(buf, static_cast<size_t>(n));
            (void)!send(c, reply.data(), reply.size(), MSG_NOSIGNAL);
            close(c);
        });
    }
    ~OneShotServer() {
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
        EXPECT_EQ(req.response, c.reply);
        const std::string head = std::string(c.verb) + " " + (*c.path ? c.path : "/") +
                                 " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server.port) +
                                 "\r\n";
        EXPECT_EQ(server.request.substr(0, head.size()), head) << c.path;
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
