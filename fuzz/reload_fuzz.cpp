// Feeds arbitrary bytes to the RELOAD reader as a file, loaded whole and with
// delayed loading, walks everything it gives, saves it and checks that the
// saved file reads back to an equal tree.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/errors.h"
#include "fuzz/fuzz_scratch.h"
#include "storage/reload.h"
#include "storage/reloadext.h"

using namespace RELOAD;

namespace {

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
    // Failed saves of damaged documents are expected here: no error screen.
    error_hooks.showerror_internal = [](void*, const std::string&, bool, bool) {};
    const std::string input = fuzzscratch::write_input("in.reld", data, size);
    const std::string output = fuzzscratch::folder() + "/out.reld";

    if (DOC* doc = LOADDOCUMENT(input, OPTNODELAY)) {
        walk(DOCUMENTROOT(doc));
        if (SERIALIZEBIN(output, doc)) {
            DOC* back = LOADDOCUMENT(output, OPTNODELAY);
            // What the writer wrote, the reader must read as the same tree.
            if (!back || !EXT::COMPARENODES(DOCUMENTROOT(doc), DOCUMENTROOT(back), true, false)) __builtin_trap();
            FREEDOCUMENT(back);
        }
        FREEDOCUMENT(doc);
    }

    if (DOC* doc = LOADDOCUMENT(input, OPTNONE)) {
        NODE* root = DOCUMENTROOT(doc);
        GETCHILDBYNAME(root, "a");
        EXT::NODEBYPATH(doc, "/item[1]/leaf");
        int32_t words[8] = {};
        for (NODE* c = FIRSTCHILD(root); c; c = NEXTSIBLING(c)) EXT::LOADBITSETARRAY(c, words, 7);
        walk(root);
        SERIALIZEBIN(output, doc);
        FREEDOCUMENT(doc);
    }
    return 0;
}
