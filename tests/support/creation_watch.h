// Which entries are made in a few folders while a test runs (inotify): the
// kernel queues each creation as it happens, so a file that a child makes and
// removes again at once is still seen, with no race against its removal.
// Header-only, for test programs of any folder.
#pragma once

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <map>
#include <string>
#include <vector>

namespace qeltest {

class CreationWatch {
  public:
    // Watches each folder (not its subfolders) from now on; ok() says whether
    // every watch could be set.
    explicit CreationWatch(const std::vector<std::string>& folders) {
        fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        ok_ = fd_ >= 0;
        for (const std::string& f : folders) {
            const int wd = fd_ >= 0 ? inotify_add_watch(fd_, f.c_str(), IN_CREATE | IN_MOVED_TO) : -1;
            if (wd < 0) {
                ok_ = false;
                failed_ += f + " ";
            } else {
                folders_[wd] = f;
            }
        }
    }
    ~CreationWatch() {
        if (fd_ >= 0) close(fd_);
    }
    CreationWatch(const CreationWatch&) = delete;
    CreationWatch& operator=(const CreationWatch&) = delete;

    bool ok() const { return ok_; }
    // The folders no watch could be set on, each followed by a space.
    const std::string& failed() const { return failed_; }

    // Every entry made (created or moved in) since the last call, in the
    // order made, as the folder joined with the name; "<lost events>" where the kernel's
    // queue overflowed, so that a test never passes on events it did not see.
    std::vector<std::string> made() {
        std::vector<std::string> got;
        alignas(inotify_event) char buf[64 * (sizeof(inotify_event) + NAME_MAX + 1)];
        for (;;) {
            const ssize_t n = fd_ >= 0 ? read(fd_, buf, sizeof buf) : -1;
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            for (ssize_t at = 0; at < n;) {
                const auto* ev = reinterpret_cast<const inotify_event*>(buf + at);
                if (ev->mask & IN_Q_OVERFLOW) got.emplace_back("<lost events>");
                const auto folder = folders_.find(ev->wd);
                if (ev->len > 0 && folder != folders_.end()) {
                    const std::string& f = folder->second;
                    got.push_back(f + (f.empty() || f.back() != '/' ? "/" : "") + ev->name);
                }
                at += static_cast<ssize_t>(sizeof(inotify_event) + ev->len);
            }
        }
        return got;
    }

  private:
    int fd_ = -1;
    bool ok_ = false;
    std::string failed_;
    std::map<int, std::string> folders_;
};

}  // namespace qeltest
