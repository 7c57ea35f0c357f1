// The file browser's listing of a folder of damaged files: every kind lists
// the folder, each entry is a path piece, a folder or a file of the folder,
// the cursor lies on an entry, and the checks the Parts give cheaply hold:
// a master palette is selectable exactly when it has one of the two ".mas"
// headers, a BAM or MIDI song when it begins with its signature, and a
// document without "RELD" in front says so. The input is the files one after
// another, each behind its 16-bit length.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>

#include "foundation/errors.h"
#include "foundation/folders.h"
#include "fuzz/fuzz_scratch.h"
#include "ui/browse.h"

namespace {

const char* const kFiles[] = {
    "a.rpg", "b.reld", "c.slice", "slicetree_0_1.reld", "d.mas", "e.bam", "f.mid", "g.ogg",
    "h.txt", "i.png", "j.bmp", "k.jpg", "l.tilemap", "m.zv",
};
const int32_t kKinds[] = {BROWSEMUSIC, BROWSESFX,        BROWSERPG,           BROWSERELOAD,
                          BROWSESCRIPTS, BROWSEIMAGE,    BROWSETILESET,       BROWSEMASTERPAL,
                          BROWSEPALETTEDIMAGE, BROWSETILEMAP, BROWSEDIR};

struct Written {
    std::string name, bytes;
};

bool starts(const std::string& bytes, const char* head, size_t n) {
    return bytes.size() >= n && std::memcmp(bytes.data(), head, n) == 0;
}

void check(int32_t kind, const BrowseTree& tree, const BROWSEMENUSTATE& br,
           const std::set<std::string>& names, const Written (&files)[std::size(kFiles)]) {
    if (br.MSTATE.LAST < -1 || br.MSTATE.LAST >= static_cast<int32_t>(tree.size())) __builtin_trap();
    if (br.MSTATE.LAST >= 0 && (br.MSTATE.PT < 0 || br.MSTATE.PT > br.MSTATE.LAST)) __builtin_trap();
    for (int32_t i = 0; i <= br.MSTATE.LAST; ++i) {
        const BROWSEMENUENTRY& e = tree[static_cast<size_t>(i)];
        if (e.KIND != BKSELECTABLE && e.KIND != BKUNSELECTABLE) continue;
        // Choosing folders, the last entry chooses the folder itself.
        if (kind == BROWSEDIR && e.FILENAME.empty() && i == br.MSTATE.LAST) continue;
        if (!names.count(e.FILENAME)) __builtin_trap();
        for (const Written& w : files) {
            if (w.name != e.FILENAME) continue;
            const bool selectable = e.KIND == BKSELECTABLE;
            if (kind == BROWSEMASTERPAL && w.name == "d.mas" &&
                selectable != (starts(w.bytes, "\xFD\x0D\x9E\x00\x00\x00\x06", 7) ||
                               starts(w.bytes, "\xFD\xD9\x9E\x00\x00\x07\x06", 7)))
                __builtin_trap();
            if (kind == BROWSEMUSIC && w.name == "e.bam" && selectable != starts(w.bytes, "CBMF", 4))
                __builtin_trap();
            if (kind == BROWSEMUSIC && w.name == "f.mid" && selectable != starts(w.bytes, "MThd", 4))
                __builtin_trap();
            if (kind == BROWSERELOAD && !starts(w.bytes, "RELD", 4) &&
                (selectable || e.ABOUT != "Has no RELOAD file header."))
                __builtin_trap();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzscratch::folder();
    error_hooks.showerror_internal = [](void*, const std::string&, bool, bool) {};
    error_hooks.notification = [](const std::string&, bool) { return 0; };
    const std::string dir = fuzzscratch::fresh_folder("browse");
    TMPDIR = fuzzscratch::fresh_folder("tmp") + "/";
    Written files[std::size(kFiles)];
    std::set<std::string> names;
    size_t at = 0;
    for (size_t i = 0; i < std::size(kFiles); ++i) {
        size_t len = 0;
        if (at + 2 <= size) len = std::min<size_t>(size - at - 2, data[at] | data[at + 1] << 8);
        const uint8_t* bytes = at + 2 <= size ? data + at + 2 : data;
        if (at + 2 <= size) at += 2 + len;
        files[i] = {kFiles[i], std::string(reinterpret_cast<const char*>(bytes), len)};
        fuzzscratch::write_input(("browse/" + files[i].name).c_str(), bytes, len);
        names.insert(files[i].name);
    }
    // A game folder whose "browse.txt" is the first file's bytes.
    std::filesystem::create_directory(dir + "/n.rpgdir");
    fuzzscratch::write_input("browse/n.rpgdir/browse.txt", reinterpret_cast<const uint8_t*>(files[0].bytes.data()),
                             files[0].bytes.size());
    names.insert("n.rpgdir");

    for (int32_t kind : kKinds) {
        BROWSEMENUSTATE br;
        BrowseTree tree;
        br.NOWDIR = dir + "/";
        br.FILETYPE = kind;
        BUILD_LISTING(tree, br);
        check(kind, tree, br, names, files);
    }
    return 0;
}
