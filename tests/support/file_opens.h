// How often one file of a folder is opened and how often another file is
// renamed onto its name, as the kernel reports them (inotify): counts of
// operations, however busy the machine. Header-only, for test programs of
// any folder.
#pragma once

#include <sys/inotify.h>
#include <unistd.h>

#include <string>
#include <utility>

namespace qeltest {

class FileOpens {
  public:
    // An open and its close are both watched, so that two opens in a row
    // are never merged into one event.
    FileOpens(const std::string& folder, std::string name) : name_(std::move(name)) {
        fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (fd_ >= 0)
            watch_ =
                inotify_add_watch(fd_, folder.c_str(), IN_OPEN | IN_CLOSE_NOWRITE | IN_MOVED_TO);
    }
    ~FileOpens() {
        if (fd_ >= 0) close(fd_);
    }
    FileOpens(const FileOpens&) = delete;
    FileOpens& operator=(const FileOpens&) = delete;

    bool watching() const { return fd_ >= 0 && watch_ >= 0; }
    // Takes in the events that have come; the counts below are of those.
    void collect() {
        alignas(inotify_event) char buf[65536];
        for (ssize_t n; (n = read(fd_, buf, sizeof buf)) > 0;) {
            for (char* p = buf; p < buf + n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(p);
                if (e->mask & IN_Q_OVERFLOW) overflowed_ = true;
                if (e->len > 0 && name_ == e->name) {
                    if (e->mask & IN_OPEN) ++opens_;
                    if (e->mask & IN_MOVED_TO) ++renames_;
                }
                p += sizeof(inotify_event) + e->len;
            }
        }
    }
    int opens() const { return opens_; }
    int renames_onto() const { return renames_; }
    // Events were lost: the counts are too low to prove anything.
    bool overflowed() const { return overflowed_; }

  private:
    std::string name_;
    int fd_ = -1, watch_ = -1;
    int opens_ = 0, renames_ = 0;
    bool overflowed_ = false;
};

}  // namespace qeltest
