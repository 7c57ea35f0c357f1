// Feeds arbitrary bytes to the RELOAD reader as a file, loaded whole and with
// delayed loading, walks everything it gives, saves it and checks that the
// saved file reads back to an equal tree.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "storage/reload.h"
#include "storage/reloadext.h"

using namespace RELOAD;

namespace {

struct Scratch {
    std::filesystem::path dir;
    std::string input, output;
    Scratch() {
        dir = std::filesystem::temp_directory_path() / ("reload_fuzz_" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(dir);
        input = (dir / "in.reld").string();
        output = (dir / "out.reld").string();
    }
    ~Scratch() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

Scratch& scratch() {
    static Scratch s;
    return s;
}

// Touches every node and value reachable, loading delayed children on the way.
void walk(NODE* root) {
    std::vector<NODE*> todo{root};
    while (!todo.empty()) {
        NODE* n = todo.back();
        todo.pop_back();
        GETSTRING(n);
        GETINTEGER(n);
        GETFLOAT(n);
        NODENAME(n);
        for (NODE* c = FIRSTCHILD(n); c; c = NEXTSIBLING(c)) todo.push_back(c);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Scratch& s = scratch();
    if (std::FILE* fp = std::fopen(s.input.c_str(), "wb")) {
        if (size) std::fwrite(data, 1, size, fp);
        std::fclose(fp);
    } else {
        return 0;
    }

    if (DOC* doc = LOADDOCUMENT(s.input, OPTNODELAY)) {
        walk(DOCUMENTROOT(doc));
        if (SERIALIZEBIN(s.output, doc)) {
            DOC* back = LOADDOCUMENT(s.output, OPTNODELAY);
            // What the writer wrote, the reader must read as the same tree.
            if (!back || !EXT::COMPARENODES(DOCUMENTROOT(doc), DOCUMENTROOT(back), true, false)) __builtin_trap();
            FREEDOCUMENT(back);
        }
        FREEDOCUMENT(doc);
    }

    if (DOC* doc = LOADDOCUMENT(s.input, OPTNONE)) {
        NODE* root = DOCUMENTROOT(doc);
        GETCHILDBYNAME(root, "a");
        EXT::NODEBYPATH(doc, "/item[1]/leaf");
        int32_t words[8] = {};
        for (NODE* c = FIRSTCHILD(root); c; c = NEXTSIBLING(c)) EXT::LOADBITSETARRAY(c, words, 7);
        walk(root);
        SERIALIZEBIN(s.output, doc);
        FREEDOCUMENT(doc);
    }
    return 0;
}
