// Recording keyboard input to ".qelkeys" files and playing it back: the
// header and records written, replays that reproduce the keys, text and
// random seed tick for tick, and the damaged files a replay must refuse.
#include "backends/replay.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "backends/input.h"
#include "backends/textinput.h"
#include "foundation/numbers.h"
#include "graphics/allmodex.h"
#include "support/fixtures.h"
#include "support/input_script.h"
#include "support/reports.h"

namespace {

using qeltest::Bytes;
using qeltest::read_file;
using qeltest::ReportCatcher;
using qeltest::ScriptedInput;
using qeltest::TempDir;
using qeltest::write_file;

// On disk a record is a 4-byte tick, a byte of milliseconds, a byte with the number of keys, two
// bytes per key (scancode, then value), a byte of text length and the text, so an empty one takes
// 7 bytes.
struct Record {
    int32_t tick;
    int ms;
    std::vector<std::pair<int, int>> keys;
    std::string text;
    bool operator==(const Record&) const = default;
};

// The records after the 24-byte header.
std::vector<Record> records_of(const std::vector<uint8_t>& f) {
    std::vector<Record> out;
    size_t p = 24;
    // Six bytes are the fixed front of a record: tick 4, milliseconds 1, key count 1. The rest is
    // sized by the record's own count bytes, so this reader needs a file that ends on a whole
    // record.
    while (p + 6 <= f.size()) {
        Record r;
        uint32_t t = 0;
        // The lowest byte comes first: 04 01 00 00 reads as 4 + 256 = 260. Collecting the bytes
        // unsigned lets the top one set bit 31, and the cast below then gives negative ticks.
        for (int i = 0; i < 4; i++) t |= uint32_t(f[p + i]) << (8 * i);
        r.tick = static_cast<int32_t>(t);
        r.ms = f[p + 4];
        const int n = f[p + 5];
        p += 6;
        for (int i = 0; i < n; i++, p += 2) r.keys.emplace_back(f[p], f[p + 1]);
        const int len = f[p++];
        r.text.assign(f.begin() + p, f.begin() + p + len);
        p += len;
        out.push_back(r);
    }
    return out;
}

// Builds the 24 bytes in front of the records: 12 of magic, 4 of version and the 8 of the seed's
// double, low half first. The defaults give a header that replays accept; a test swaps an argument
// to damage it.
Bytes header(const char* magic = "QELMARINkeys", int32_t version = 4, double seed = 12345.0) {
    uint64_t bits;
    std::memcpy(&bits, &seed, 8);
    Bytes b;
    b.str(magic).s32(version).le32(uint32_t(bits)).le32(uint32_t(bits >> 32));
    return b;
}

class Replay : public ::testing::Test {
  protected:
    ReportCatcher reports;
    ScriptedInput in;
    TempDir dir;
    // Initialised from dir, so it has to stay declared below it: members are constructed in the
    // order of declaration.
    std::string file = dir.file("run.qelkeys");
    void SetUp() override { in.tick(); }
};

TEST_F(Replay, UntouchedRecordingIsTheHeaderOnly) {
    START_RECORDING_INPUT(file);
    ASSERT_TRUE(RECORD.active);
    for (int t = 0; t < 5; t++) in.tick();
    STOP_RECORDING_INPUT();
    const auto f = read_file(file);
    ASSERT_EQ(f.size(), 24u);
    EXPECT_EQ(std::string(f.begin(), f.begin() + 12), "QELMARINkeys");
    EXPECT_EQ(std::vector<uint8_t>(f.begin() + 12, f.begin() + 16),
              (std::vector<uint8_t>{4, 0, 0, 0}));
    double seed;
    std::memcpy(&seed, f.data() + 16, 8);
    const double now =
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    EXPECT_NEAR(seed / 1e9, now, 60.0) << "the seed is the start time times 1e9";
    EXPECT_EQ(reports.logged("Recording keyboard input to: \"" + file + "\""), 1);
    EXPECT_EQ(reports.logged("STOP recording input"), 1);
}

// A record lists the keys whose value changed since the tick before. Q reads 7 when it goes down,
// 1 on the next tick and 0 once released, so ticks 1, 2 and 11 carry a key; ticks 0 and 12, with
// nothing down and nothing changed, leave no record.
TEST_F(Replay, HeldKeyRecordsEveryTickAndItsChanges) {
    START_RECORDING_INPUT(file);
    in.tick();  // tick 0: nothing
    in.press({scQ});
    for (int t = 0; t < 10; t++) in.tick(40);
    in.release({scQ});
    in.tick(40);
    in.tick(40);
    STOP_RECORDING_INPUT();
    std::vector<Record> want = {{1, 40, {{scQ, 7}}, ""}, {2, 40, {{scQ, 1}}, ""}};
    // While Q stays down a record is written even though it lists no change. A replay counts on
    // that: a tick without a record while a key is down is logged as missing.
    for (int t = 3; t <= 10; t++) want.push_back({t, 40, {}, ""});
    want.push_back({11, 40, {{scQ, 0}}, ""});
    EXPECT_EQ(records_of(read_file(file)), want);
}

TEST_F(Replay, RecordingKeepsTypedText) {
    START_RECORDING_INPUT(file);
    in.text = u"hi";
    in.tick(30, true);
    STOP_RECORDING_INPUT();
    EXPECT_EQ(records_of(read_file(file)), (std::vector<Record>{{0, 30, {}, "hi"}}));
}

// What a loop of the game sees of the keyboard in one tick.
struct Seen {
    int32_t q, up, use, cancel;
    std::string text;
    bool operator==(const Seen&) const = default;
};
// GoogleTest finds this function by its name and uses it to print both sides of a failed
// comparison.
void PrintTo(const Seen& s, std::ostream* os) {
    *os << "{" << s.q << "," << s.up << "," << s.use << "," << s.cancel << ",\"" << s.text << "\"}";
}
Seen seen() {
    return {KEYVAL(scQ), KEYVAL(scUp), KEYVAL(ctlUse), KEYVAL(ctlCancel), GETINPUTTEXT()};
}

// A session of 30 ticks with keys held long enough to repeat, taps and text.
std::vector<Seen> play_session(ScriptedInput& in) {
    std::vector<Seen> out;
    // Q is down for ticks 2 to 19, Up for 4 to 23 and Esc for tick 26. The release of Esc at tick
    // 27 is the last change, so ticks 28 and 29 leave no record.
    for (int t = 0; t < 30; t++) {
        if (t == 2) in.press({scQ});
        if (t == 4) in.press({scUp});
        if (t == 6) in.text = u"ab";
        if (t == 8) in.taps.insert(scSpace);
        if (t == 20) in.release({scQ});
        if (t == 24) in.release({scUp});
        if (t == 26) in.press({scEsc});
        if (t == 27) in.release({scEsc});
        in.tick(50, true);
        out.push_back(seen());
    }
    return out;
}

TEST_F(Replay, ReplayReproducesKeysTextAndSeedOnEveryPlay) {
    START_RECORDING_INPUT(file);
    // Drawn before any tick of the session, so that it can be compared with the draw made right
    // after a replay has started from the seed in the header.
    const double first_random = RANDO();
    const std::vector<Seen> live = play_session(in);
    STOP_RECORDING_INPUT();
    // Proves that the live session saw the held key; two sessions that saw nothing would compare
    // equal below.
    ASSERT_GT(live[10].q, 0);

    START_REPLAYING_INPUT(file, 3);
    ASSERT_TRUE(REPLAY.active);
    EXPECT_TRUE(OVERLAY_REPLAY_DISPLAY) << "the overlay comes on at the first play";
    EXPECT_EQ(RANDO(), first_random);
    // Switched off by hand so that the check after the last play can tell whether a restart turned
    // it on again.
    OVERLAY_REPLAY_DISPLAY = false;
    EXPECT_EQ(REPLAY.length_ticks, 27);

    // A play lasts to the last record (tick 27); the next play starts on the tick after it.
    std::vector<double> randoms_after_restart;
    // Each play covers ticks 0 to 27, 28 in all. The rewind happens inside the first tick of the
    // next play, so the random draw is taken just after that tick and must match the first draw of
    // the recording.
    for (int play = 0; play < 3; play++) {
        std::vector<Seen> replayed;
        for (int t = 0; t < 28; t++) {
            in.text = u"zz";  // the real keyboard must not leak into a replay
            in.tick(50, true);
            if (t == 0 && play > 0) randoms_after_restart.push_back(RANDO());
            replayed.push_back(seen());
        }
        EXPECT_EQ(replayed, std::vector<Seen>(live.begin(), live.begin() + 28)) << "play " << play;
        // Holds after tick 27 of the third play too: the end is noticed on the tick after the last
        // record, hence the extra tick below the loop.
        EXPECT_TRUE(REPLAY.active);
    }
    in.tick(50, true);
    EXPECT_FALSE(REPLAY.active);
    EXPECT_EQ(randoms_after_restart, (std::vector<double>{first_random, first_random}));
    EXPECT_FALSE(OVERLAY_REPLAY_DISPLAY) << "later plays leave the overlay alone";

    EXPECT_EQ(reports.logged("The end of the playback file was reached."), 1) << reports.all();
}

TEST_F(Replay, BadFilesStopTheReplay) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        std::string message;  // %f is the quoted file name
    } cases[] = {
        {"wrong magic", header("QELMARINkeyz").data(), "No QELMARINkeys header in %f"},
        {"version 5", header("QELMARINkeys", 5).data(),
         "Unknown qelkey version code 5 in %f. Only know how to understand version 4"},
        {"too many keys", header().s32(0).u8(55).u8(200).data(),
         "input replay tick 0 has invalid number of keypresses 200"},
        {"key beyond the keyboard", header().s32(0).u8(55).u8(1).u8(200).u8(7).u8(0).data(),
         "input replay tick 0 has invalid scancode 200"},
    };
    // The first two files fail on their header and the other two on their first record, so a tick
    // is run before looking.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write_file(file, c.bytes);
        reports.clear();
        START_REPLAYING_INPUT(file, 1);
        in.tick();
        EXPECT_FALSE(REPLAY.active);
        std::string msg = c.message;
        if (auto p = msg.find("%f"); p != std::string::npos) msg.replace(p, 2, "\"" + file + "\"");
        EXPECT_EQ(reports.logged(msg), 1) << reports.all();
        EXPECT_EQ(KEYVAL(200 - 200 + scQ), 0);
    }
}

TEST_F(Replay, FilesThatCannotBeOpened) {
    // Recording into a missing folder stops at once instead of carrying on.
    const std::string bad = dir.file("no/such/folder/run.qelkeys");
    START_RECORDING_INPUT(bad);
    EXPECT_FALSE(RECORD.active);
    EXPECT_EQ(RECORD.file, -1);
    EXPECT_EQ(reports.logged("Couldn't open " + bad), 1) << reports.all();
    EXPECT_EQ(OVERLAY_MESSAGE, "Couldn't open " + bad);
    // A key press would give a running recording something to write; the file must still not exist
    // afterwards.
    in.press({scQ});
    in.tick();
    EXPECT_FALSE(qeltest::file_exists(bad));

    reports.clear();
    START_REPLAYING_INPUT(bad, 1);
    EXPECT_FALSE(REPLAY.active);
    EXPECT_EQ(reports.logged("Couldn't open " + bad), 1) << reports.all();
}

// The scan at the start of a replay reads past the first record before any tick is played. The
// length stays at 4 although tick 2 comes last, while the milliseconds of the three records add
// up: 50 + 20 + 10 = 80. The wrong order is logged but does not keep the replay from starting.
TEST_F(Replay, LengthScanAndCorruptOrder) {
    write_file(file, header()
                         .s32(0)
                         .u8(50)
                         .u8(1)
                         .u8(scQ)
                         .u8(7)
                         .u8(0)
                         .s32(4)
                         .u8(20)
                         .u8(0)
                         .u8(2)
                         .str("ok")
                         .s32(2)
                         .u8(10)
                         .u8(0)
                         .u8(0)
                         .data());
    START_REPLAYING_INPUT(file, 1);
    EXPECT_EQ(REPLAY.length_ticks, 4);
    EXPECT_EQ(REPLAY.length_ms, 80);
    EXPECT_EQ(reports.logged("Replay corrupt: tick 2 occurs after 4"), 1) << reports.all();
    // The scan put the position back: the first record plays.
    in.tick();
    EXPECT_EQ(KEYVAL(scQ), 7);
    STOP_REPLAYING_INPUT();
}

// Q goes down at tick 0 and up at tick 2, with no record for tick 1. The gap is logged because a
// key is down, and the record for tick 2 still plays on its own tick.
TEST_F(Replay, MissingAndLateRecordsAreLoggedAndPlayGoesOn) {
    write_file(file, header()
                         .s32(0)
                         .u8(50)
                         .u8(1)
                         .u8(scQ)
                         .u8(1)
                         .u8(0)
                         .s32(2)
                         .u8(50)
                         .u8(1)
                         .u8(scQ)
                         .u8(0)
                         .u8(0)
                         .data());
    START_REPLAYING_INPUT(file, 1);
    in.tick();
    EXPECT_EQ(KEYVAL(scQ), 1);
    in.tick();
    EXPECT_EQ(
        reports.logged("bad recorded key input: key 16 is down, but expected tick 1 is missing"), 1)
        << reports.all();
    // Without a record there is no recorded duration; the tick counts as 1 ms instead of the 50 of
    // its neighbours.
    EXPECT_EQ(REPLAY_INPUT.elapsed_ms, 1);
    in.tick();
    EXPECT_EQ(KEYVAL(scQ), 0);
    STOP_REPLAYING_INPUT();
}

// The number in brackets is the record's tick minus the one being played, 6: tick 2 gives 2 - 6 =
// -4, and the lowest 32-bit tick gives -2147483654, which needs a wider type.
TEST_F(Replay, RecordsForTicksAlreadyPlayedStopTheReplay) {
    struct Case {
        const char* what;
        int32_t late_tick;
        std::string message;
    } cases[] = {
        // Played at tick 6: the difference does not fit 32 bits.
        {"the most negative tick", INT32_MIN, "input replay late for tick -2147483648 (-2147483654)"},
        {"tick -1, the no-record mark", -1, "input replay late for tick -1 (-7)"},
        {"a tick before the last one", 2, "input replay late for tick 2 (-4)"},
        {"the same tick twice", 5, "input replay late for tick 5 (-1)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write_file(file, header().s32(5).u8(50).u8(1).u8(scQ).u8(7).u8(0).s32(c.late_tick).u8(50).u8(0).u8(0).data());
        reports.clear();
        START_REPLAYING_INPUT(file, 1);
        // Ticks 0 to 4 have no record, and Q arrives at tick 5. The late record behind it is met
        // on the following tick, and that one stops the replay.
        for (int t = 0; t <= 5; t++) in.tick();
        EXPECT_TRUE(REPLAY.active);
        EXPECT_EQ(KEYVAL(scQ), 7);
        in.tick();
        EXPECT_FALSE(REPLAY.active);
        EXPECT_EQ(reports.logged(c.message), 1) << reports.all();
    }
}

TEST_F(Replay, ARecordingWithoutRecordsEndsAllItsPlaysAtOnce) {
    // The header alone is a valid recording of a run where nothing was touched.
    for (const auto& bytes : {header().data(), header().u8(0).u8(0).u8(0).data()}) {  // no record, one cut short
        write_file(file, bytes);
        reports.clear();
        // Stepping through so many plays one per tick would leave the replay active after the
        // single tick below. The three stray bytes of the second file are fewer than the fixed
        // front of a record and count as no record.
        START_REPLAYING_INPUT(file, 1000000);
        ASSERT_TRUE(REPLAY.active);
        in.tick();
        EXPECT_FALSE(REPLAY.active);
        EXPECT_EQ(reports.logged("Replay of \"" + file +
                                 "\" has no input records to play; skipping the 999998 plays left"),
                  1)
            << reports.all();
        EXPECT_EQ(reports.logged("The end of the playback file was reached."), 1);
    }
    // One play of it is simply over.
    write_file(file, header().data());
    reports.clear();
    START_REPLAYING_INPUT(file, 1);
    in.tick();
    EXPECT_FALSE(REPLAY.active);
    EXPECT_EQ(reports.logged("The end of the playback file was reached."), 1) << reports.all();
    EXPECT_EQ(reports.all().find("no input records"), std::string::npos);
}

TEST_F(Replay, RecordingAndReplayExcludeEachOther) {
    write_file(file, header().data());
    // An empty recording ends on its first tick, so no tick may run here: the replay has to be
    // active still when the recording is refused.
    START_REPLAYING_INPUT(file, 1);
    START_RECORDING_INPUT(dir.file("other.qelkeys"));
    EXPECT_FALSE(RECORD.active);
    EXPECT_EQ(reports.logged("Can't record input because already replaying input!"), 1);
    STOP_REPLAYING_INPUT();
    START_RECORDING_INPUT(dir.file("other.qelkeys"));
    START_REPLAYING_INPUT(file, 1);
    EXPECT_FALSE(REPLAY.active);
    EXPECT_EQ(reports.logged("Can't replay input because already recording input!"), 1);
    STOP_RECORDING_INPUT();
}

// Q goes down at tick 0, then up during the pause and down again after it. Its value is 7 both at
// the pause and after resuming, so no change is listed, yet a record is written because Q is down.
TEST_F(Replay, KeysChangedDuringAPauseLeaveNoRecord) {
    START_RECORDING_INPUT(file);
    in.press({scQ});
    in.tick();
    PAUSE_RECORDING_INPUT();
    EXPECT_TRUE(RECORD.paused);
    in.release({scQ});
    in.tick();
    in.tick();
    RESUME_RECORDING_INPUT();
    in.press({scQ});
    in.tick();
    STOP_RECORDING_INPUT();
    const auto recs = records_of(read_file(file));
    ASSERT_EQ(recs.size(), 2u);
    // Compared with the keyboard as it was at the pause: Q reads 7 both times.
    EXPECT_EQ(recs[1].keys, (std::vector<std::pair<int, int>>{}));
    EXPECT_EQ(recs[1].tick, 1) << "paused ticks are not counted";
}

TEST_F(Replay, ReplayMenuAndSpeedKeys) {
    // The lone record at tick 100 keeps the replay running through the few ticks of this test. The
    // keys pressed here come from the real keyboard, which steers the replay.
    write_file(file, header().s32(100).u8(50).u8(0).u8(0).data());
    START_REPLAYING_INPUT(file, 1);
    // Static, so the hook below can reach them without a capture. The answer is the index of the
    // chosen line: 0 resumes, 1 ends the replay.
    static int asked = 0;
    static int answer = 0;
    replay_hooks.multichoice = [](const std::string& caption, const std::vector<std::string>& c,
                                  int, int) {
        asked++;
        EXPECT_EQ(caption, "Stop replaying recorded input?");
        EXPECT_EQ(c, (std::vector<std::string>{"Resume Replay", "End Replay"}));
        return answer;
    };
    BASE_FPS_MULTIPLIER = 1.0;
    in.press({scRight});
    in.tick();
    EXPECT_EQ(BASE_FPS_MULTIPLIER, 2.0);
    in.release({scRight});
    in.press({scEsc});
    in.tick();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(REPLAY.active) << "resumed";
    EXPECT_EQ(BASE_FPS_MULTIPLIER, 2.0);
    // Esc is let up for a tick so that the next press is a new one and asks again.
    in.release({scEsc});
    in.tick();
    answer = 1;
    in.press({scEsc});
    in.tick();
    EXPECT_FALSE(REPLAY.active);
    EXPECT_EQ(BASE_FPS_MULTIPLIER, 1.0);
    EXPECT_EQ(reports.logged("Playback cancelled."), 1) << reports.all();
    replay_hooks.multichoice = nullptr;
}

}  // namespace
