/*
 * Thin helpers over std::string that copy, hand over, empty and format engine strings, with a null
 * C string read as empty text.
 */
#include "foundation/fbstring.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

void init_fbstring(std::string& fbstr, const char* cstr) {
    set_fbstring(fbstr, cstr);
}

void init_fbstring_copy(std::string& fbstr, const std::string& src) {
    fbstr = src;
}

void init_fbstring_copy(std::string& fbstr, std::string&& src) {
    fbstr = std::move(src);
    // A moved-from string holds an unspecified value, so src is emptied explicitly.
    src = std::string();
}

void set_fbstring(std::string& fbstr, const char* cstr) {
    if (cstr)
        fbstr.assign(cstr);
    else
        fbstr.clear();
}

std::string return_fbstring(std::string& fbstr) {
    std::string result = std::move(fbstr);
    // The same holds here: moving alone does not promise that fbstr ends up empty.
    fbstr = std::string();
    return result;
}

const std::string& empty_fbstring() {
    static const std::string empty;
    return empty;
}

void delete_fbstring(std::string& str) {
    // Swapping with a fresh string frees the heap bytes, which clear() keeps.
    std::string().swap(str);
}

void delete_fbstring(std::string&& str) {
    std::string().swap(str);
}

std::string strprintf(const char* fmtstr, ...) {
    va_list ap;
    va_start(ap, fmtstr);
    va_list again;
    // Measuring the length uses up ap, so the second pass needs its own copy of the arguments.
    va_copy(again, ap);
    const int n = std::vsnprintf(nullptr, 0, fmtstr, ap);
    va_end(ap);
    std::string result;
    // An empty text (0) and a formatting error (negative) both give an empty string.
    if (n > 0) {
        result.resize(static_cast<size_t>(n));
        // The string's own terminator slot takes the zero vsnprintf writes.
        std::vsnprintf(result.data(), static_cast<size_t>(n) + 1, fmtstr, again);
    }
    va_end(again);
    return result;
}

const char* get_sys_err_string() {
    return std::strerror(errno);
}
