// Compiled scripts: the loader's checks of the header and words, the archive
// and its folder, the cache with its reference counts and eviction, live
// reload and string constants.
#include <gtest/gtest.h>

#include "foundation/files.h"
#include "graphics/allmodex.h"
#include "script_testing.h"

namespace scripttest {
namespace {

// A header of headerlen bytes with the given 16-bit fields from byte 2 on,
// then the words (16-bit).
std::vector<uint8_t> raw_script(std::vector<int16_t> header, std::vector<int16_t> words,
                                size_t extra_bytes = 0) {
    Bytes b;
    for (int16_t h : header) b.s16(h);
    for (int16_t w : words) b.s16(w);
    b.zeros(extra_bytes);
    return b.data();
}

TEST(ScriptLoader, HeaderAndWordsChecks) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        int32_t level;  // 0: loads
        std::string msg;
    };
    ScriptFile padded = script_file(do_());
    padded.words.resize(65537, 0);
    ScriptFile bad_table = script_file(do_());
    bad_table.strtable = 18 + 4 * 4;  // one word past the three words
    ScriptFile table_at_end = script_file(do_());
    table_at_end.strtable = 18 + 3 * 4;
    ScriptFile nest5 = script_file(do_());
    nest5.nestdepth = 5;
    const Case cases[] = {
        {"9 bytes", std::vector<uint8_t>(9, 0), 7, "script 5 corrupt (too short: 9 bytes)"},
        {"header length 2", raw_script({2, 0, 0, 0, 0}, {}), 7, "script 5 is corrupt (header length 2)"},
        {"format 4", raw_script({8, 0, 0, 4}, {2, 0, 0}), 7, "script 5 is in an unsupported format"},
        {"65537 words", padded.bytes(), 7, "Script 5 foo exceeds maximum size by 1%"},
        {"table past SIZE", bad_table.bytes(), 7, "Script 5 corrupt; bad string table offset"},
        {"table at SIZE", table_at_end.bytes(), 0, ""},
        // SIZE rounds down below 0 when the header is longer than the file.
        {"16-bit header past the end", raw_script({40, 0, 0, 0, 0}, {}), 7,
         "Script 5 corrupt; bad string table offset"},
        {"32-bit header one byte past the end", raw_script({13, 0, 0, 1, 0, 0}, {}), 7,
         "Script 5 corrupt; bad string table offset"},
        {"not do()", script_file(flow(3, {num(1)})).bytes(), 7, "Script 5 corrupt; does not start with do()"},
        {"too short for a root", raw_script({8, 0, 0, 1}, {2, 0}), 7,
         "Script 5 corrupt; does not start with do()"},
        {"negative root argument count", raw_script({8, 0, 0, 0}, {2, 0, -1}), 7,
         "Script 5 corrupt; does not start with do()"},
        {"nesting depth 5", nest5.bytes(), 8,
         "Corrupt or unsupported script data with nestdepth=5; should be impossible"},
    };
    ScriptSandbox sb;
    sb.name_scripts({{5, "foo"}});
    for (const Case& c : cases) {
        FREESCRIPTS(0);
        sb.clear();
        sb.put_bytes(5, c.bytes);
        SCRIPTDATA* rec = LOADSCRIPT(5);
        if (c.level == 0) {
            EXPECT_NE(rec, nullptr) << c.what;
            EXPECT_EQ(sb.report_count(), 0u) << c.what << "\n" << sb.all_reports();
        } else {
            EXPECT_EQ(rec, nullptr) << c.what;
            EXPECT_TRUE(sb.reported(c.level, c.msg)) << c.what << "\n" << sb.all_reports();
            EXPECT_EQ(sb.report_count(), 1u) << c.what << "\n" << sb.all_reports();
        }
    }
    // Refused scripts do not start: nothing runs, and the start is reported.
    sb.clear();
    sb.put_bytes(5, nest5.bytes());
    sb.put(6, do_({cmd(cmdTrace, {call(5)}), cmd(cmdTrace, {num(1)})}));
    sb.trigger(6);
    sb.tick();
    EXPECT_TRUE(sb.reported(7, "Failed to load indirect script 5 foo")) << sb.all_reports();
    EXPECT_EQ(sb.trace, (std::vector<int32_t>{0, 1}));
}

TEST(ScriptLoader, HeaderFieldsByLength) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        int32_t vars, args, scrformat, strtable, size, parent, nestdepth;
    };
    const Case cases[] = {
        // HEADERLEN 4: ARGS 999, 16-bit words, no string table.
        {"header 4", raw_script({4, 2}, {2, 0, 0}), 2, 999, 0, 0, 3, 0, 0},
        // HEADERLEN 10: a 16-bit table offset at byte 8 (byte 16 = word 3).
        {"header 10", raw_script({10, 2, 1, 0, 16}, {2, 0, 0, 0}), 2, 1, 0, 3, 4, 0, 0},
        // HEADERLEN 11: none, whatever bytes 8-10 hold.
        {"header 11", Bytes().s16(11).s16(2).s16(1).s16(0).s16(16).u8(0).s16(2).s16(0).s16(0).s16(0).data(),
         2, 1, 0, 0, 4, 0, 0},
        // An odd byte after the 16-bit words is ignored.
        {"odd byte", raw_script({8, 0, 0, 0}, {2, 0, 0}, 1), 0, 0, 0, 0, 3, 0, 0},
        // A negative format is 16-bit.
        {"format -1", raw_script({8, 0, 0, -1}, {2, 0, 0}), 0, 0, -1, 0, 3, 0, 0},
        // VARS clamped to 256, ARGS to VARS.
        {"vars 300", raw_script({8, 300, 10, 0}, {2, 0, 0}), 256, 10, 0, 0, 3, 0, 0},
        {"args 10 of vars 3", raw_script({8, 3, 10, 0}, {2, 0, 0}), 3, 3, 0, 0, 3, 0, 0},
        {"negative vars", raw_script({8, -4, 10, 0}, {2, 0, 0}), 0, 0, 0, 0, 3, 0, 0},
        // 32-bit table offset, parent and nesting depth.
        {"header 18", [] {
             ScriptFile f = script_file(do_());
             f.strings = {"x"};
             f.parent = 3;
             f.nestdepth = 2;
             return f.bytes();
         }(), 0, 0, 1, 3, 5, 3, 2},
        // A header longer than the file leaves no words: not a do().
    };
    ScriptSandbox sb;
    for (const Case& c : cases) {
        FREESCRIPTS(0);
        sb.put_bytes(5, c.bytes);
        SCRIPTDATA* rec = LOADSCRIPT(5);
        ASSERT_NE(rec, nullptr) << c.what << "\n" << sb.all_reports();
        EXPECT_EQ(rec->VARS, c.vars) << c.what;
        EXPECT_EQ(rec->ARGS, c.args) << c.what;
        EXPECT_EQ(rec->SCRFORMAT, c.scrformat) << c.what;
        EXPECT_EQ(rec->STRTABLE, c.strtable) << c.what;
        EXPECT_EQ(rec->SIZE, c.size) << c.what;
        EXPECT_EQ(rec->PARENT, c.parent) << c.what;
        EXPECT_EQ(rec->NESTDEPTH, c.nestdepth) << c.what;
        EXPECT_EQ(rec->HASH, static_cast<uint64_t>(FILE_HASH64(sb.script_path(5)))) << c.what;
    }
    EXPECT_EQ(sb.report_count(), 0u) << sb.all_reports();
    // 16-bit words are sign-extended.
    FREESCRIPTS(0);
    sb.put_bytes(5, raw_script({8, 0, 0, 0}, {2, 0, 1, 4, 2, 3, 1, 8, 1, -7, 0}));
    EXPECT_EQ(sb.run(5), -7);
}

TEST(ScriptLoader, MissingScriptsAndTheFilesTried) {
    ScriptSandbox sb;
    sb.put(2, do_({cmd(cmdTrace, {call(9)})}));
    sb.trigger(2);
    sb.tick();
    EXPECT_TRUE(sb.reported(7, "script 9 [id 9] does not exist. (Maybe it was renamed, and the script "
                               "trigger needs to be updated?)"))
        << sb.all_reports();
    EXPECT_TRUE(sb.reported(7, "Failed to load indirect script 9 [id 9]")) << sb.all_reports();
    EXPECT_EQ(sb.trace, std::vector<int32_t>{0});

    // .zvz before .zvx in the scripts folder, then .zvx in the working folder.
    sb.clear();
    const auto returns = [](int32_t v) { return script_file(do_({return_(num(v))})); };
    write_file(sb.game_dir() + "/11.zvx", returns(3).bytes());
    sb.put(11, returns(2), ".zvx");
    sb.put(11, returns(1), ".zvz");
    write_file(sb.game_dir() + "/12.zvx", returns(6).bytes());
    sb.put(12, returns(5), ".zvx");
    write_file(sb.game_dir() + "/13.zvx", returns(7).bytes());
    EXPECT_EQ(sb.run(11), 1);
    EXPECT_EQ(sb.run(12), 5);
    EXPECT_EQ(sb.run(13), 7);
    EXPECT_EQ(sb.report_count(), 0u) << sb.all_reports();
}

TEST(ScriptLoader, AHeaderLongerThanTheFileLeavesNothingCached) {
    ScriptSandbox sb;
    sb.put_bytes(5, raw_script({64, 0, 0, 1, 0, 0, 0, 0}, {}));
    const int32_t loaded = NUMLOADEDSCR;
    EXPECT_EQ(LOADSCRIPT(5), nullptr);
    EXPECT_EQ(SCRIPTCACHE_FIND(5), nullptr);
    EXPECT_EQ(NUMLOADEDSCR, loaded);
    EXPECT_EQ(sb.reports_containing("bad string table offset"), 1) << sb.all_reports();
}

TEST(ScriptLoader, FailedRootCheckIsReadAgainAtEachStart) {
    ScriptSandbox sb;
    // The same size as the mended file below (its cached header stays).
    sb.put(5, script_file(flow(3, {return_(num(4))})));
    EXPECT_EQ(LOADSCRIPT(5), nullptr);
    EXPECT_EQ(LOADSCRIPT(5), nullptr);
    EXPECT_EQ(sb.reports_containing("does not start with do()"), 2);
    // The header stays cached without words; a mended file then loads.
    SCRIPTDATA* cached = SCRIPTCACHE_FIND(5);
    ASSERT_NE(cached, nullptr);
    EXPECT_EQ(cached->PTR, nullptr);
    EXPECT_EQ(TOTALSCRMEM, 0);
    sb.put(5, script_file(do_({return_(num(4))})));
    EXPECT_EQ(sb.run(5), 4);
}

TEST(ScriptLoader, ScannerVersionAndTheArchiveFolder) {
    struct Case {
        const char* plotscr;
        bool want;
    };
    const Case cases[] = {{"", false}, {"3U", false}, {"3U ", true}, {"4", true}, {"3T ", false}};
    ScriptSandbox sb;
    for (const Case& c : cases) {
        CompiledScripts scripts;
        scripts.zv = zv_header("3.2", 2, c.plotscr, 1, 682);
        sb.install(scripts);
        EXPECT_EQ(SCRIPTS_USE_CC_SCANCODES, c.want) << '"' << c.plotscr << '"';
    }
    EXPECT_NE(sb.log().find("plotscr.zvd version: 4"), std::string::npos);

    // The archive unpacks into its own folder: a lump named like a file of the
    // run's temporary folder leaves that file alone.
    CompiledScripts scripts;
    scripts.scripts[3] = script_file(do_({return_(num(33))})).bytes();
    scripts.scripts[4] = script_file(do_({return_(num(44))})).bytes();
    scripts.names = {{3, "three"}, {4, "four"}};
    scripts.command_names = {{1, "wait"}};
    FixtureGame game;
    put_compiled_scripts(game, scripts);
    std::vector<Lump> lumps = scripts.archive_lumps();
    lumps.push_back({"keepalive.tmp", {'x'}});
    game.put(game.lump_name("zvp"), lump_archive(lumps).data());
    game.write_folder(sb.game_dir());
    LOAD_SCRIPT_TRIGGERS_AND_NAMES();
    LOAD_ZVP();
    EXPECT_EQ(read_text(TMPDIR + "keepalive.tmp"), "keep");
    EXPECT_TRUE(file_exists(compiled_scripts_folder() + "3.zvz"));
    EXPECT_TRUE(file_exists(compiled_scripts_folder() + "plotscr.lst"));
    EXPECT_TRUE(file_exists(sb.game_dir() + "/plotscr.lst"));
    // "commands.bin": table at 6, format 0, 2 ids; id 0 none, id 1 at byte
    // 10: an unused word, the length, the name.
    EXPECT_EQ(read_file(compiled_scripts_folder() + "commands.bin"),
              (std::vector<uint8_t>{6, 0, 0, 0, 2, 0, 0, 0, 10, 0, 0, 0, 4, 0, 'w', 'a', 'i', 't'}));
    EXPECT_EQ(sb.run(3), 33);
    EXPECT_EQ(sb.run(4), 44);
    EXPECT_EQ(SCRIPTNAME(4), "four");

    // A script removed from the archive is gone after a reload.
    scripts.scripts.erase(4);
    FREESCRIPTS(0);
    sb.install(scripts);
    RELOAD_SCRIPTS(true);
    EXPECT_FALSE(file_exists(compiled_scripts_folder() + "4.zvz"));
    sb.clear();
    EXPECT_EQ(sb.run(4), 0);
    EXPECT_TRUE(sb.reported(7, "script 4 four does not exist. (Maybe it was renamed, and the script "
                               "trigger needs to be updated?)"))
        << sb.all_reports();
}

// ---- The cache ----------------------------------------------------------------------------------

TEST(ScriptCache, InstancesShareOneRecord) {
    ScriptSandbox sb;
    sb.put(5, do_({cmd(cmdWait, {num(1)})}));
    sb.trigger(5);
    sb.trigger(5);
    sb.tick();
    SCRIPTDATA* rec = SCRIPTCACHE_FIND(5);
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->REFCOUNT, 2);
    EXPECT_EQ(NUMLOADEDSCR, 1);
    EXPECT_EQ(TOTALSCRMEM, rec->SIZE);
    EXPECT_EQ(UNUSED_SCRIPT_CACHE_MEM, 0);
    EXPECT_EQ(rec->TRIGGER_TYPE, "test");
    sb.tick();
    EXPECT_EQ(NOWSCRIPT, 0);
    EXPECT_EQ(rec->REFCOUNT, 1);
    sb.tick();
    EXPECT_EQ(NOWSCRIPT, -1);
    EXPECT_EQ(SCRIPTCACHE_FIND(5), rec);
    EXPECT_EQ(rec->REFCOUNT, 0);
    EXPECT_EQ(UNUSED_SCRIPT_CACHE_MEM, rec->SIZE);
}

ScriptFile big_script(int32_t words) {
    ScriptFile f = script_file(do_());
    f.words.resize(size_t(words), 0);
    return f;
}

TEST(ScriptCache, UnreferencedScriptsAreEvictedOldestFirst) {
    for (bool profiling : {false, true}) {
        ScriptSandbox sb;
        SCRIPTPROFILING = profiling;
        for (int32_t id : {1, 2, 3}) sb.put(id, big_script(30000));
        for (int32_t id : {1, 2, 3}) {
            sb.trigger(id);
            sb.tick();
        }
        const bool stay = profiling;
        EXPECT_EQ(SCRIPTCACHE_FIND(1) != nullptr, stay) << "profiling " << profiling;
        EXPECT_EQ(SCRIPTCACHE_FIND(2) != nullptr, stay) << "profiling " << profiling;
        EXPECT_NE(SCRIPTCACHE_FIND(3), nullptr);
        EXPECT_EQ(NUMLOADEDSCR, stay ? 3 : 1);
        EXPECT_EQ(UNUSED_SCRIPT_CACHE_MEM, stay ? 90000 : 30000);
    }
}

TEST(ScriptCache, ScorerAndSort) {
    ScriptSandbox sb;
    for (int32_t id : {1, 2, 3, 4}) sb.put(id, big_script(64 * id));
    for (int32_t id : {1, 2, 3, 4}) LOADSCRIPT(id);
    SCRIPTCTR = 1000;
    SCRIPTCACHE_FIND(1)->LASTUSE = 990;   // age -10, size 64 words: -11
    SCRIPTCACHE_FIND(2)->LASTUSE = 100;   // age beyond 400: -400 - 2
    SCRIPTCACHE_FIND(3)->LASTUSE = 1005;  // the counter wrapped: -400 - 3
    SCRIPTCACHE_FIND(4)->REFCOUNT = 1;    // in use
    EXPECT_EQ(FREESCRIPTS_SCRIPT_SCORER(*SCRIPTCACHE_FIND(1)), -11);
    EXPECT_EQ(FREESCRIPTS_SCRIPT_SCORER(*SCRIPTCACHE_FIND(2)), -402);
    EXPECT_EQ(FREESCRIPTS_SCRIPT_SCORER(*SCRIPTCACHE_FIND(3)), -403);
    EXPECT_EQ(FREESCRIPTS_SCRIPT_SCORER(*SCRIPTCACHE_FIND(4)), 1e9);
    SCRIPTCACHE_FIND(1)->ID = -1;  // stale
    EXPECT_EQ(FREESCRIPTS_SCRIPT_SCORER(*SCRIPTCACHE_FIND(2)), -402);
    std::vector<SCRIPTLISTELMT> list;
    int32_t n = 0;
    SORT_SCRIPTS(list, n, FREESCRIPTS_SCRIPT_SCORER, false);
    ASSERT_EQ(n, 4);
    std::vector<int32_t> order;
    for (const SCRIPTLISTELMT& e : list) order.push_back(e.P->ID);
    EXPECT_EQ(order, (std::vector<int32_t>{-1, 3, 2, 4}));
    SCRIPTCACHE_FIND(2)->TRIGGER_TYPE = "npc";
    SORT_SCRIPTS(list, n, FREESCRIPTS_SCRIPT_SCORER, true);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(list[0].P->ID, 2);
    // Eviction stops at the first record in use.
    FREESCRIPTS(1);
    EXPECT_EQ(NUMLOADEDSCR, 1);
    SCRIPTCACHE_FIND(4)->REFCOUNT = 0;
}

TEST(ScriptCache, ReferencedScriptsAreNeverDeleted) {
    ScriptSandbox sb;
    sb.name_scripts({{5, "foo"}});
    sb.put(5, do_({cmd(cmdWait, {num(2)})}));
    sb.trigger(5);
    sb.tick();
    FREESCRIPTS(0);
    EXPECT_TRUE(sb.shown("DELETE_SCRIPTDATA: nonzero refcount=1 for foo")) << sb.all_reports();
    ASSERT_NE(SCRIPTCACHE_FIND(5), nullptr);
    sb.tick();
    sb.tick();
    EXPECT_EQ(NOWSCRIPT, -1);
    RESETINTERPRETER();
    EXPECT_EQ(NUMLOADEDSCR, 0);
    EXPECT_EQ(TOTALSCRMEM, 0);
    EXPECT_EQ(UNUSED_SCRIPT_CACHE_MEM, 0);
}

TEST(ScriptCache, LiveReload) {
    ScriptSandbox sb;
    std::vector<std::string> asked;
    static std::vector<std::string>* questions = nullptr;
    questions = &asked;
    static int32_t answer = 0;
    interpreter_hooks.twochoice = [](const std::string& q, const std::string& a, const std::string& b,
                                     int32_t def, int32_t esc, const std::string&) {
        questions->push_back(q + " [" + a + "|" + b + "] " + std::to_string(def) + std::to_string(esc));
        return answer;
    };
    static int reloaded = 0;
    interpreter_hooks.zvp_reloaded = [] { reloaded++; };

    // foo traces 1, waits, traces 2; the new foo traces 3 and 4.
    CompiledScripts scripts;
    scripts.names = {{5, "foo"}};
    auto foo = [](int32_t a, int32_t b) {
        return script_file(do_({cmd(cmdTrace, {num(a)}), cmd(cmdWait, {num(2)}), cmd(cmdTrace, {num(b)})})).bytes();
    };
    scripts.scripts[5] = foo(1, 2);
    sb.install(scripts);

    // No change: reloaded.
    RELOAD_SCRIPTS(false);
    EXPECT_EQ(OVERLAY_MESSAGE, "Scripts successfully reloaded");
    EXPECT_EQ(reloaded, 1);
    const std::string first_id = GAME_UNIQUE_ID;
    EXPECT_FALSE(first_id.empty());

    sb.trigger(5);
    sb.tick();
    scripts.scripts[5] = foo(3, 4);
    sb.install(scripts);
    RELOAD_SCRIPTS(true);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0],
              "These scripts were modified but are in use and can't be reloaded yet:\nfoo  [OK|Don't tell "
              "me again] 00");
    EXPECT_EQ(SCRIPTCACHE_FIND(5), nullptr);
    EXPECT_EQ(SCRAT[0].SCR->ID, -5);
    EXPECT_NE(GAME_UNIQUE_ID, first_id);
    answer = 1;
    RELOAD_SCRIPTS(true);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1],
              "These scripts modified earlier still can't be reloaded:\nfoo  [OK|Don't tell me again] 00");
    EXPECT_TRUE(DONT_SHOW_AGAIN);
    // Told not to: the automatic reload only counts them.
    RELOAD_SCRIPTS(false);
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(OVERLAY_MESSAGE, "1 scripts not reloaded (see F5 menu)");
    EXPECT_EQ(reloaded, 1);

    // A new start runs the new words while the old instance ends on the old.
    sb.trigger(5);
    sb.tick();
    EXPECT_EQ(sb.trace, (std::vector<int32_t>{1, 3}));
    for (int i = 0; i < 4; i++) sb.tick();
    EXPECT_EQ(sb.trace, (std::vector<int32_t>{1, 3, 4, 2}));
    EXPECT_EQ(NOWSCRIPT, -1);
    // The stale record goes with the next reload; all reloaded now.
    RELOAD_SCRIPTS(false);
    EXPECT_EQ(reloaded, 2);
    EXPECT_EQ(NUMLOADEDSCR, 0);
    questions = nullptr;
}

TEST(ScriptCache, FileRestoredWhileInUseBecomesFreshAgain) {
    ScriptSandbox sb;
    CompiledScripts scripts;
    scripts.scripts[5] = script_file(do_({cmd(cmdWait, {num(3)})})).bytes();
    sb.install(scripts);
    sb.trigger(5);
    sb.tick();
    const std::vector<uint8_t> original = scripts.scripts[5];
    scripts.scripts[5] = script_file(do_({cmd(cmdWait, {num(4)})})).bytes();
    sb.install(scripts);
    RELOAD_SCRIPTS(true);
    EXPECT_EQ(SCRAT[0].SCR->ID, -5);
    scripts.scripts[5] = original;
    sb.install(scripts);
    RELOAD_SCRIPTS(true);
    EXPECT_EQ(SCRAT[0].SCR->ID, 5);
    EXPECT_EQ(SCRIPTCACHE_FIND(5), SCRAT[0].SCR);
    // A script in use whose file is gone stays as it is, with a log line.
    scripts.scripts.clear();
    scripts.names = {{5, "five"}};
    sb.install(scripts);
    RELOAD_SCRIPTS(true);
    EXPECT_NE(sb.log().find("reload_scripts: five no longer exists!"), std::string::npos);
    EXPECT_EQ(SCRAT[0].SCR->ID, 5);
}

TEST(ScriptStrings, StringConstants) {
    ScriptSandbox sb;
    ScriptFile f = script_file(do_({cmd(cmdString, {num(0)}), cmd(cmdString, {num(2)}),
                                    cmd(cmdString, {num(3)}), cmd(cmdString, {num(100)}),
                                    cmd(cmdString, {num(-100)})}));
    f.strings = {"Hello", "abcd"};
    sb.put(5, f);
    // A 16-bit file: its table is read four bytes a loaded word, so of "Hell"
    // only the low two bytes arrive, and two zeros.
    ScriptFile g = f;
    g.scrformat = 0;
    g.strings = {"Hell"};
    sb.put(6, g);
    // A table at SIZE: every string is refused.
    ScriptFile h = script_file(do_({cmd(cmdString, {num(0)})}));
    h.strtable = 18 + int64_t(h.words.size()) * 4;
    sb.put(7, h);
    for (int32_t id : {5, 6, 7}) sb.trigger(id);
    sb.tick();
    // The one queued last runs first: 7, 6, then 5.
    EXPECT_EQ(sb.strings, (std::vector<std::string>{"", std::string("He\0\0", 4), "", "", "", "", "Hello",
                                                    "", "abcd", "", ""}))
        << sb.all_reports();
    EXPECT_EQ(sb.reports_containing("script data corrupt: illegal string offset"), 8) << sb.all_reports();
    EXPECT_EQ(sb.report_count(), 8u);
}

}  // namespace
}  // namespace scripttest
