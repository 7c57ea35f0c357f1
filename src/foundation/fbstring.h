// Engine strings for low-level code that works with zero-terminated texts.
// An engine string is a std::string of bytes. A string returned by value is
// handed over: the caller keeps it or lets it go; nothing is freed twice.
#pragma once

#include <string>

// fbstr becomes a copy of cstr up to its terminating zero (null: empty).
void init_fbstring(std::string& fbstr, const char* cstr);
// fbstr becomes a copy of src; a handed-over src (an rvalue) is consumed.
void init_fbstring_copy(std::string& fbstr, const std::string& src);
void init_fbstring_copy(std::string& fbstr, std::string&& src);
// Replaces the contents of fbstr by a copy of cstr (null: empty).
void set_fbstring(std::string& fbstr, const char* cstr);
// Moves the contents of fbstr into the result; fbstr is left empty.
std::string return_fbstring(std::string& fbstr);
// The shared empty string; it belongs to the string machinery.
const std::string& empty_fbstring();
// Frees the bytes of an owned string and leaves it empty; a handed-over
// result is released whole.
void delete_fbstring(std::string& str);
void delete_fbstring(std::string&& str);
// printf-style formatting into a new string of exactly the length asked for;
// the text is never cut.
std::string strprintf(const char* fmtstr, ...) __attribute__((format(printf, 1, 2)));
// The standard library's message for the current errno; not to be freed.
const char* get_sys_err_string();
