// The small text formats that come from outside: config files, the
// "qelmarin_arguments.txt" file and the editor channel's lines. The first
// byte picks one; the rest is the file or the stream. Each is checked
// against a plain reading of its rules:
//   config: after writing a key, reading it gives the value written, and the
//     other keys of the file read as before;
//   arguments: the words are the file's lines (a carriage return before the
//     line feed dropped, empty lines kept), then the real command line;
//   channel: sent over a socket pair in pieces, the lines read are the bytes
//     up to each line feed, and a last line cut off by the closing is not one.
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "foundation/cmdline.h"
#include "foundation/config.h"
#include "foundation/os_posix.h"
#include "foundation/util.h"
#include "fuzz/fuzz_scratch.h"

namespace {

// Lines split at line feeds; a last line without one counts when `keep_last`.
std::vector<std::string> split_lines(const std::string& s, bool keep_last, bool drop_cr) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start < s.size()) {
        const size_t lf = s.find('\n', start);
        if (lf == std::string::npos && !keep_last) break;
        const size_t end = lf == std::string::npos ? s.size() : lf;
        std::string line = s.substr(start, end - start);
        if (drop_cr && !line.empty() && line.back() == '\r') line.pop_back();
        out.push_back(line);
        start = end + 1;
    }
    return out;
}

// A key the config rules can hold: letters, digits, "." and "_".
std::string key_from(const std::string& s, size_t at) {
    static const char kChars[] = "abcXYZ019._";
    std::string key;
    for (size_t i = at; i < s.size() && key.size() < 6; i++) key += kChars[static_cast<uint8_t>(s[i]) % 11];
    // A key ends in a name: "a." would name a group alone.
    return key.empty() || key.back() == '.' ? key + "k" : key;
}

void config(const std::string& text) {
    const std::string file = fuzzscratch::write_input("qelmarin_config.ini", reinterpret_cast<const uint8_t*>(text.data()),
                                                      text.size());
    const std::string key = key_from(text, 0), other = key_from(text, text.size() / 2) + "o";
    const std::string other_before = READ_INI_STR(file, other, "<none>");
    READ_INI_INT(file, key, 7);
    READ_INI_DOUBLE(file, key, 0.5);
    GLOBAL_CONFIG_FILE = file;
    READ_CONFIG_STR(key.c_str(), "d");
    READ_CONFIG_BOOL(key.c_str(), true);
    // A value without the characters a line cannot hold, trimmed as a read trims it.
    std::string value;
    for (char c : text.substr(0, 20))
        if (c != '\n' && c != '\r' && c != '\0') value += c;
    while (!value.empty() && value.front() == ' ') value.erase(0, 1);
    while (!value.empty() && value.back() == ' ') value.pop_back();
    WRITE_INI_VALUE(file, key, value);
    if (READ_INI_STR(file, key, "<none>") != value) __builtin_trap();
    if (READ_INI_STR(file, other, "<none>") != other_before) __builtin_trap();
    WRITE_INI_VALUE(file, key, 12345);
    if (READ_INI_INT(file, key, 0) != 12345) __builtin_trap();
    GLOBAL_CONFIG_FILE.clear();
}

void arguments(const std::string& text) {
    const std::string file = fuzzscratch::write_input("qelmarin_arguments.txt",
                                                      reinterpret_cast<const uint8_t*>(text.data()), text.size());
    const char* argv[] = {"qelmarin", "-x", "game.rpg", nullptr};
    std::vector<std::string> words;
    GET_COMMANDLINE_ARGS(words, file, 3, argv);
    std::vector<std::string> want = split_lines(text, true, true);
    want.push_back("-x");
    want.push_back("game.rpg");
    if (words != want) __builtin_trap();
    // The walk over them, with a handler that takes some options and their arguments.
    std::vector<std::string> rest;
    PROCESSCOMMANDLINE(
        rest, [](const std::string& opt, const std::string&) -> int32_t { return opt.empty() ? 0 : 1 + opt[0] % 2; },
        file, 3, argv);
    if (rest.size() > want.size()) __builtin_trap();
}

void channel(const std::string& text, uint8_t piece) {
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) std::abort();
    auto record = std::make_unique<NAMEDPIPEINFO>();
    record->FH = fds[0];
    record->HASCONNECTED = true;
    IPCChannel ch = record.release();
    // Sent by a peer of its own in pieces of a size the input chooses (the
    // stream may join or split them), while this end reads.
    const size_t step = 1 + piece % 64;
    std::thread peer([&text, step, fd = fds[1]] {
        for (size_t at = 0; at < text.size(); at += step) {
            const size_t n = std::min(step, text.size() - at);
            if (send(fd, text.data() + at, n, MSG_NOSIGNAL) != static_cast<ssize_t>(n)) std::abort();
        }
        close(fd);
    });
    std::vector<std::string> got;
    std::string line;
    while (ch && got.size() <= text.size()) {
        if (channel_input_line(ch, line)) got.push_back(line);
        else std::this_thread::yield();
    }
    peer.join();
    if (ch) channel_close(ch);
    if (got != split_lines(text, false, false)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    fuzzscratch::folder();  // the quiet error hook
    const std::string text(reinterpret_cast<const char*>(data) + 2, size - 2);
    switch (data[0] % 3) {
        case 0: config(text); break;
        case 1: arguments(text); break;
        default: channel(text, data[1]); break;
    }
    return 0;
}
