// Shared by the slice editor's tests: the modal sandbox (the test backend,
// the per-tick input schedule, the slice types), known UI colours (colour n
// is 100 + n), a temporary WORKINGDIR, and recording fakes of every dialog
// the editor asks (notices, yes/no and choice questions, the file browser,
// the file-name prompt, help pages), each answered from a queue. The
// editor's globals are put back afterwards.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "foundation/errors.h"
#include "gamedata/general.h"
#include "gamedata/opengame.h"
#include "gamedata/uicolors.h"
#include "gamedata/uiseams.h"
#include "slices/gridslice.h"
#include "slices/slices.h"
#include "slices/slices_reload.h"
#include "slices/textslice.h"
#include "storage/filelayer.h"
#include "storage/reload.h"
#include "storage/reloadext.h"
#include "support/fixtures.h"
#include "support/modal_sandbox.h"
#include "tools/sliceedit.h"
#include "tools/sliceedit_detail.h"
#include "ui/modalseams.h"

namespace tooltest {

// The tree of most checks: a 320 x 200 root Container holding a Rectangle,
// a Text, a Grid of 3 columns holding two Containers, and a Panel holding
// one Sprite, in that order.
struct ScreenTree {
    // Deleting root is enough for the whole tree: screen_tree() hands only this pointer to keep(),
    // and the other seven hang below it. A test that detaches one of them has to pass it to keep()
    // itself.
    Slice* root = nullptr;
    Slice* rect = nullptr;
    Slice* text = nullptr;
    Slice* grid = nullptr;
    Slice* cell0 = nullptr;
    Slice* cell1 = nullptr;
    Slice* panel = nullptr;
    Slice* sprite = nullptr;
};

// The hook lambdas capture nothing, so what they record and answer lives in static members. Those
// outlive a single test, which is why SetUp empties them before it installs the hooks.
class SliceEditorTest : public testing::Test {
  protected:
    void SetUp() override {
        // Every colour slot gets its own value, so a colour in a caption or a row names its slot:
        // 113 can only have come from slot 13.
        for (size_t i = 0; i < UILOOK.size(); i++) UILOOK[i] = static_cast<int32_t>(100 + i);
        WORKINGDIR = workdir.path().string();
        CAN_WRITE_TO_WORKINGDIR = YES;
        GEN[194] = GEN[195] = 0;
        REMEMBER_DRAW_ROOT_POS = XYPAIR{0, 0};
        asked.clear();
        choices.clear();
        yes.clear();
        browse_answer.clear();
        filename_answer.clear();
        error_hooks.notification = [](const std::string& msg, bool) {
            asked.push_back("notice: " + msg);
            return 0;
        };
        // An empty queue answers as Esc would, so a test queues only the answers that matter. The
        // recorded line keeps both preset answers, for example "yesno: Sure? [yes] esc no".
        ui_hooks.yesno = [](const std::string& capt, bool defaultval, bool escval) {
            asked.push_back(std::string("yesno: ") + capt + (defaultval ? " [yes]" : " [no]") +
                            (escval ? " esc yes" : " esc no"));
            if (yes.empty()) return escval;
            const bool answer = yes.front();
            yes.pop_front();
            return answer;
        };
        // Records the whole question on one line, such as "choice: Save? | Yes No | default 0 esc
        // 1", with the help key added only when there is one. As with yesno, an empty queue gives
        // escval.
        ui_hooks.multichoice = [](const std::string& capt, const std::vector<std::string>& options,
                                  int32_t defaultval, int32_t escval, const std::string& helpkey, bool,
                                  const std::string&) {
            std::string line = "choice: " + capt + " |";
            for (const std::string& o : options) line += " " + o;
            line += " | default " + std::to_string(defaultval) + " esc " + std::to_string(escval);
            if (!helpkey.empty()) line += " help " + helpkey;
            asked.push_back(line);
            if (choices.empty()) return escval;
            const int32_t answer = choices.front();
            choices.pop_front();
            return answer;
        };
        // The path stands in quotes so that an empty one still shows in the record. default_path
        // is left as it came, and the same browse_answer is returned to each call until the test
        // changes it.
        ui_hooks.browse = [](int32_t filetype, std::string& default_path, const std::string& mask,
                             const std::string& helpkey, bool needf) {
            asked.push_back("browse: " + std::to_string(filetype) + " '" + default_path + "' " + mask + " " +
                            helpkey + (needf ? " needf" : ""));
            return browse_answer;
        };
        ui_hooks.inputfilename = [](const std::string& query, const std::string& ext, std::string& directory,
                                    const std::string& helpkey, const std::string& default_name,
                                    bool allow_overwrite) {
            asked.push_back("filename: " + query + " " + ext + " '" + directory + "' " + helpkey + " '" +
                            default_name + "'" + (allow_overwrite ? " overwrite" : ""));
            return filename_answer;
        };
        ui_hooks.show_help = [](const std::string& key) { asked.push_back("help: " + key); };
    }
    // The slices go first, while the test's globals still stand; the saved values are copied back
    // after that.
    void TearDown() override {
        SETQUITFLAG(false);
        for (Slice*& sl : roots_) DeleteSlice(sl);
        UILOOK = saved_ui_;
        WORKINGDIR = saved_workingdir_;
        CAN_WRITE_TO_WORKINGDIR = saved_can_write_;
        GEN = saved_gen_;
        REMEMBER_DRAW_ROOT_POS = saved_pos_;
        EDITABLE_SLICE_TYPES = saved_types_;
    }

    // A root the fixture deletes at the end.
    Slice* keep(Slice* sl) {
        roots_.push_back(sl);
        return sl;
    }
    // Position and size are written after creation, so they replace whatever the type starts with.
    // A zero width and height, as for the Text and the Sprite below, is therefore deliberate
    // input.
    static Slice* add(Slice* parent, int32_t type, int32_t x, int32_t y, int32_t w, int32_t h, int32_t lookup = 0) {
        Slice* sl = NewSliceOfType(type, parent, lookup);
        sl->X = x;
        sl->Y = y;
        sl->Width = w;
        sl->Height = h;
        return sl;
    }
    ScreenTree screen_tree() {
        ScreenTree t;
        t.root = keep(NewSliceOfType(slContainer, nullptr, 0));
        t.root->Width = 320;
        t.root->Height = 200;
        t.rect = add(t.root, slRectangle, 10, 20, 30, 40);
        t.text = add(t.root, slText, 50, 60, 0, 0);
        // The text is set after add() has written the zero size, so a size worked out from the
        // text would not be overwritten.
        ChangeTextSlice(t.text, "Hi");
        t.grid = add(t.root, slGrid, 100, 10, 90, 40);
        // One row of three columns over a width of 90 makes cells 30 wide. With two children the
        // third cell stays empty.
        ChangeGridSlice(t.grid, 1, 3);
        t.cell0 = add(t.grid, slContainer, 0, 0, 10, 10);
        t.cell1 = add(t.grid, slContainer, 0, 0, 10, 10);
        t.panel = add(t.root, slPanel, 200, 100, 100, 50);
        t.sprite = add(t.panel, slSprite, 5, 5, 0, 0);
        return t;
    }

    // ---- The schedule of one editor: the state push, the ticks, the pop
    void opens() { m.quiet(); }
    void tick(std::vector<int> press, std::vector<int> hold = {}) { m.tick(std::move(press), std::move(hold)); }
    // Esc closes the editor, and the quiet tick after it is the one the state pop reads.
    void leaves() {
        m.tick({scEsc});
        m.quiet();
    }

    // The tree as a saved document's root, for comparing with COMPARENODES.
    struct Saved {
        // The document owns its nodes, so root is valid only as long as doc is held; the two are
        // kept and moved together.
        RELOAD::DocPtr doc;
        RELOAD::NODE* root = nullptr;
    };
    static Saved saved(Slice* sl) {
        Saved s;
        s.doc.reset(RELOAD::CREATEDOCUMENT());
        // The node has to be created from the same document that it then becomes the root of, and
        // it is filled last.
        s.root = RELOAD::CREATENODE(s.doc.get(), "");
        RELOAD::SETROOTNODE(s.doc.get(), s.root);
        SliceSaveToNode(sl, s.root);
        return s;
    }
    // Compares what SliceSaveToNode writes, so a difference that is not saved goes unnoticed. Both
    // Saved values stay alive until the comparison has returned.
    static bool same_tree(Slice* a, Slice* b) {
        Saved sa = saved(a), sb = saved(b);
        return RELOAD::EXT::COMPARENODES(sa.root, sb.root, true, false);
    }
    static std::vector<Slice*> children(Slice* parent) {
        std::vector<Slice*> out;
        for (Slice* ch = parent->FirstChild; ch; ch = ch->NextSibling) out.push_back(ch);
        return out;
    }
    std::string work(const std::string& name) const { return workdir.file(name); }
    // The whole recorded line must match, prefix included, as in "help: slice_lookup_codes"; part
    // of a line is not enough.
    bool asked_for(const std::string& line) const {
        for (const std::string& a : asked)
            if (a == line) return true;
        return false;
    }
    // One line per question in the order asked, so comparing with an empty string checks that
    // nothing was asked at all.
    std::string all_asked() const {
        std::string out;
        for (const std::string& a : asked) out += a + "\n";
        return out;
    }

    qeltest::ModalSandbox m;
    qeltest::TempDir workdir;
    static inline std::vector<std::string> asked;
    static inline std::deque<int32_t> choices;  // MULTICHOICE and TWOCHOICE answers; then cancel
    static inline std::deque<bool> yes;         // YESNO answers; then the cancel answer
    // Plain strings and not queues: each answer is repeated until changed.
    static inline std::string browse_answer, filename_answer;

  private:
    std::vector<Slice*> roots_;
    qeltest::ScopedHooks<ModalHooks> saved_modal_{modal_hooks};
    // These members are initialised when the fixture is constructed, before any SetUp runs, so
    // they hold the values from before the test's changes. A new global altered in SetUp needs a
    // member here and a line in TearDown.
    UiColors saved_ui_ = UILOOK;
    std::string saved_workingdir_ = WORKINGDIR;
    int32_t saved_can_write_ = CAN_WRITE_TO_WORKINGDIR;
    std::array<int32_t, GEN_WORDS> saved_gen_ = GEN;
    XYPAIR saved_pos_ = REMEMBER_DRAW_ROOT_POS;
    std::vector<int32_t> saved_types_ = EDITABLE_SLICE_TYPES;
};

}  // namespace tooltest
