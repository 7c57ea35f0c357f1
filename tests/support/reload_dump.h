// The tree of a RELOAD file as tests/storage/reload_dump.py reads it: an
// independent decoder written in Python from the byte layout. Header-only:
// it needs the test program's QEL_TEST_SOURCE_DIR.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/fixtures.h"

namespace qeltest {

inline std::string unhex(const std::string& hex) {
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

// One "depth name kind value" line a node, names and strings as text
// (integers in decimal); a node without a value has no value part. The
// decoder's work file goes into dir.
inline std::vector<std::string> decoded_tree(const std::string& file, const TempDir& dir) {
    const std::string script = std::string(QEL_TEST_SOURCE_DIR) + "/storage/reload_dump.py";
    const std::string out = dir.file("dump.txt");
    EXPECT_EQ(run_program({"/usr/bin/python3", script, file, out}, dir.path().string()), 0)
        << "python3 and reload_dump.py must run";
    std::vector<std::string> lines;
    std::istringstream in(read_text(out));
    std::string depth, name, kind, value;
    while (in >> depth >> name >> kind) {
        std::string rest;
        std::getline(in, rest);
        value = rest.empty() ? "" : rest.substr(1);
        if (kind == "S") value = unhex(value);
        lines.push_back(depth + " " + unhex(name) + " " + kind +
                        (value.empty() ? "" : " " + value));
    }
    return lines;
}

}  // namespace qeltest
