// Outside programs that judge the engine's output (ImageMagick, pngcheck,
// gifsicle, djpeg, ...): finding them on PATH and running them from an
// argument vector with their output captured. A test that needs one fails,
// naming the program and its package, when it is missing; it never skips.
#pragma once

#include <string>
#include <vector>

namespace qeltest {

// The program's path on PATH, or "".
std::string find_tool(const std::string& name);

// Records a failure naming the program and the Debian package that has it,
// and gives false, when the program is not on PATH.
bool need_tool(const std::string& name, const std::string& package);

struct ToolRun {
    int code = -1;  // exit code; -1 when it could not be run, minus the signal when killed
    std::string out, err;
};
// Runs args[0] (searched on PATH) with the rest as arguments, input on its
// standard input, and waits for it.
ToolRun run_tool(const std::vector<std::string>& args, const std::string& input = "");

}  // namespace qeltest
