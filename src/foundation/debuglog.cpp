// Interim log: lines go to standard error. The real log module replaces this file.
#include "foundation/debuglog.h"

#include <cstdio>
#include <mutex>

std::string LOG_DIR;
static std::mutex log_mutex;

void DEBUGINFO(const std::string& msg) {
    std::lock_guard<std::mutex> lock(log_mutex);
    std::fprintf(stderr, "%s\n", msg.c_str());
}
void DEBUG(const std::string& msg) { DEBUGINFO("! " + msg); }
void START_NEW_DEBUG(const std::string& title) { DEBUGINFO(title); }
void END_DEBUG() {}
void external_log(const std::string&) {}
