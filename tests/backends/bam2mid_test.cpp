// BAM songs to MIDI files: the exact bytes of small songs written from the
// format's rules, the variable-length numbers, the voice banks, and the flow
// of labels, loops and returns judged by midicsv (and one song rendered by
// timidity and measured by sox).
#include "backends/bam2mid.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/fixtures.h"
#include "support/log_sandbox.h"
#include "support/scoped.h"

namespace {

using qeltest::Bytes;
using qeltest::LogSandbox;
using qeltest::TempDir;
using qeltest::logged;

using ByteList = std::vector<uint8_t>;

// The MIDI file every song makes: the header chunk, "MTrk" with the track's
// length, the tempo event, the song's own events, then the end of track after
// the pending delay (given with the events).
ByteList midi_file(const ByteList& events) {
    ByteList track = {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20};
    track.insert(track.end(), events.begin(), events.end());
    track.insert(track.end(), {0xFF, 0x2F, 0x00});
    ByteList file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 0x25, 'M', 'T', 'r', 'k'};
    const uint32_t len = (uint32_t)track.size();
    file.insert(file.end(), {(uint8_t)(len >> 24), (uint8_t)(len >> 16), (uint8_t)(len >> 8), (uint8_t)len});
    file.insert(file.end(), track.begin(), track.end());
    return file;
}

ByteList song(std::initializer_list<uint8_t> commands) {
    Bytes b;
    b.str("CBMF");
    for (uint8_t c : commands) b.u8(c);
    return b.data();
}

class Bam2Mid : public ::testing::Test {
  protected:
    TempDir dir;
    LogSandbox log;

    // Converts the song's bytes and gives the MIDI file's. Every file made
    // must pass midicsv.
    ByteList convert(const ByteList& bam) {
        const std::string in = dir.file("song.bam"), out = dir.file("song.bmd");
        qeltest::write_file(in, bam);
        std::filesystem::remove(out);
        BAM2MID(in, out);
        if (!qeltest::file_exists(out)) return {};
        const std::string tool = qeltest::on_path("midicsv");
        EXPECT_FALSE(tool.empty()) << "midicsv is not installed";
        std::filesystem::remove(dir.file("song.csv"));
        EXPECT_EQ(qeltest::run_program({tool, out, dir.file("song.csv")}, dir.path().string()), 0)
            << "midicsv refused the file";
        return qeltest::read_file(out);
    }
    // midicsv's listing of the converted song.
    std::string csv(const ByteList& bam) {
        convert(bam);
        return qeltest::file_exists(dir.file("song.csv")) ? qeltest::read_text(dir.file("song.csv")) : "";
    }
};

int count(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
    return n;
}

// ---- Exact bytes --------------------------------------------------------------------

TEST_F(Bam2Mid, AnEndCommandAloneGivesTheTempoAndEndOfTrack) {
    const ByteList want = {0x4D, 0x54, 0x68, 0x64, 0x00, 0x00, 0x00, 0x06, 0x00, 0x00, 0x00,
                           0x01, 0x00, 0x25, 'M',  'T',  'r',  'k',  0x00, 0x00, 0x00, 0x0B,
                           0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0xFF, 0x2F, 0x00};
    EXPECT_EQ(convert(song({0x00, 0x00})), want);
    EXPECT_EQ(want.size(), 33u);
    // The last byte is never read as a command: one end byte alone is the same.
    EXPECT_EQ(convert(song({0x00})), want);
    EXPECT_EQ(convert(song({0x10})), want);
}

TEST_F(Bam2Mid, EventsCarryTheirDelayAndStatusByte) {
    struct Case {
        const char* what;
        ByteList bam;
        ByteList events;
    };
    const Case cases[] = {
        {"waits 0x80 and 0xFF add 4 and 512 ticks",
         song({0x80, 0x13, 0x3C, 0xFF, 0x23, 0x00, 0x00}),
         {0x04, 0x93, 0x3C, 0x60, 0x84, 0x00, 0x83, 0x3C, 0x40, 0x00}},
        {"waits add up; the delay after the last event goes with the end",
         song({0x90, 0x90, 0x10, 0x40, 0xFF, 0x00, 0x00}),
         {0x81, 0x08, 0x90, 0x40, 0x60, 0x84, 0x00}},
        {"a note-off on a silent channel turns off note 0", song({0x25, 0x00, 0x00}),
         {0x00, 0x85, 0x00, 0x40, 0x00}},
        {"label 0 marks the loop start; other labels write nothing",
         song({0x81, 0x50, 0x00, 0x51, 0x00, 0x00, 0x00}), {0x08, 0xB0, 0x6F, 0x7F, 0x00}},
        {"0x4n and returns without a jump do nothing", song({0x44, 0x70, 0x88, 0x00, 0x00}),
         {0x24}},
    };
    for (const Case& c : cases) EXPECT_EQ(convert(c.bam), midi_file(c.events)) << c.what;
}

TEST_F(Bam2Mid, VariableLengthNumbers) {
    struct Case {
        int32_t value;
        ByteList bytes;
    };
    const Case cases[] = {
        {0, {0x00}},
        {127, {0x7F}},
        {128, {0x81, 0x00}},
        {16383, {0xFF, 0x7F}},
        {16384, {0x81, 0x80, 0x00}},
        {2097151, {0xFF, 0xFF, 0x7F}},
        {2097152, {0x81, 0x80, 0x80, 0x00}},
        {(1 << 28) - 1, {0xFF, 0xFF, 0xFF, 0x7F}},
    };
    for (const Case& c : cases) {
        const int n = SETVARVAL(c.value);
        EXPECT_EQ(ByteList(BIGNUM, BIGNUM + n), c.bytes) << c.value;
    }
    SETBIGVAL(0x01020304);
    EXPECT_EQ(ByteList(BIGNUM, BIGNUM + 4), (ByteList{1, 2, 3, 4}));
    SETSMALLVAL(0x2501);
    EXPECT_EQ(ByteList(SMALLNUM, SMALLNUM + 2), (ByteList{0x25, 0x01}));
}

TEST_F(Bam2Mid, VoicesBecomeProgramsByTheBanks) {
    struct Case {
        ByteList voice;
        int program;
    };
    const Case cases[] = {
        {{0x21, 0x31, 0x4F, 0x80, 0xF2, 0x72, 0x52, 0x73, 0x00, 0x00, 0x06}, 0},    // first bank row 0
        {{0x06, 0x84, 0x00, 0x00, 0xA0, 0xC6, 0xF0, 0x75, 0x00, 0x00, 0x0E}, 127},  // row 127
        {{0x02, 0x01, 0x50, 0x0E, 0xF1, 0xD2, 0x50, 0x76, 0x00, 0x00, 0x06}, 1},    // second bank row 0
        {{0x24, 0x31, 0x54, 0x00, 0x55, 0x50, 0xFD, 0x2D, 0x00, 0x00, 0x0E}, 123},  // row 127
        {{0x21, 0x31, 0x4F, 0x80, 0xF2, 0x72, 0x52, 0x73, 0x00, 0x00, 0x07}, 0},    // in no bank
        {{0x02, 0x01, 0x50, 0x0E, 0xF1, 0xD2, 0x50, 0x76, 0x00, 0x00, 0x05}, 0},
        {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        VOICE v;
        std::copy(c.voice.begin(), c.voice.end(), v.VBYTE);
        EXPECT_EQ(GETVOICE(v), c.program) << c.program;
        // And in a song: 0x3n, the voice, then a byte that is never read.
        ByteList bam = song({0x32});
        bam.insert(bam.end(), c.voice.begin(), c.voice.end());
        bam.insert(bam.end(), {0x00, 0x00});
        EXPECT_EQ(convert(bam), midi_file({0x00, 0xC2, (uint8_t)c.program, 0x00})) << c.program;
    }
}

TEST_F(Bam2Mid, TheBanksAreMadeFromTheirTextFile) {
    const std::string data_dir = std::string(QEL_TEST_SOURCE_DIR) + "/../src/backends/data";
    const std::string out = dir.file("voicebanks.inc");
    ASSERT_EQ(qeltest::run_program({"/usr/bin/python3", data_dir + "/make_voicebanks.py",
                                    data_dir + "/voicebanks.txt", out},
                                   dir.path().string()),
              0);
    EXPECT_EQ(qeltest::read_text(out), qeltest::read_text(data_dir + "/voicebanks.inc"));
}

TEST_F(Bam2Mid, OutputNamesAndInputsThatAreNoSong) {
    const std::string in = dir.file("old.bam");
    qeltest::write_file(in, song({0x00, 0x00}));
    BAM2MID(in, "");
    EXPECT_EQ(qeltest::read_file(in + ".mid").size(), 33u);

    // Not a BAM song, or no file: nothing is written, an old output stays.
    const std::string out = dir.file("kept.mid");
    qeltest::write_file(out, std::string_view("old"));
    for (const ByteList& bytes : {ByteList{'C', 'B', 'M'}, ByteList{'M', 'T', 'h', 'd', 0, 0}}) {
        qeltest::write_file(in, bytes);
        BAM2MID(in, out);
        EXPECT_EQ(qeltest::read_text(out), "old");
    }
    BAM2MID(dir.file("missing.bam"), out);
    EXPECT_EQ(qeltest::read_text(out), "old");
}

TEST_F(Bam2Mid, AVoiceCutShortEndsTheTrackThere) {
    EXPECT_EQ(convert(song({0x10, 0x40, 0x31, 0x01, 0x02, 0x03, 0x00})),
              midi_file({0x00, 0x90, 0x40, 0x60, 0x00}));
}

// ---- Flow, judged by midicsv -----------------------------------------------------------

TEST_F(Bam2Mid, ALoopOfCountTwoPlaysThreeTimes) {
    // label 1, skipped byte, note, off, jump to label 1 with count 2, end.
    const std::string text = csv(song({0x51, 0x40, 0x10, 0x3C, 0x81, 0x20, 0x61, 0x02, 0x00, 0x00}));
    EXPECT_EQ(count(text, "Note_on_c"), 3) << text;
    EXPECT_EQ(count(text, "Note_off_c"), 3) << text;
    // An inner loop run again by the outer one counts afresh: 2 x 2 notes.
    const std::string nested = csv(song({0x51, 0x40, 0x52, 0x40, 0x10, 0x3C, 0x20, 0x62, 0x01, 0x61,
                                         0x01, 0x00, 0x00}));
    EXPECT_EQ(count(nested, "Note_on_c"), 4) << nested;
}

TEST_F(Bam2Mid, AJumpToAnUnsetLabelReadsItsCountAndGoesOn) {
    // The count byte 0x10 would be a note-on if it were read as a command.
    const std::string text = csv(song({0x63, 0x10, 0x11, 0x3C, 0x00, 0x00}));
    EXPECT_EQ(count(text, "Note_on_c"), 1) << text;
    EXPECT_NE(text.find("Note_on_c, 1, 60, 96"), std::string::npos) << text;
}

TEST_F(Bam2Mid, AnEndlessLoopPlaysOnceMoreAndReturnsAfterIt) {
    // label 2, x, note A, jump 255 (back, return remembered), return, x, note B.
    const std::string text =
        csv(song({0x52, 0x40, 0x10, 0x3C, 0x20, 0x62, 0xFF, 0x70, 0x40, 0x10, 0x40, 0x20, 0x00, 0x00}));
    EXPECT_EQ(count(text, "Note_on_c, 0, 60"), 2) << text;
    EXPECT_EQ(count(text, "Note_on_c, 0, 64"), 1) << text;
}

TEST_F(Bam2Mid, TwoJumpsThatReArmEachOtherAreCut) {
    // label 0, x, note, two jumps with count 1: each resets the other's count.
    const std::string text =
        csv(song({0x50, 0x40, 0x10, 0x3C, 0x20, 0x81, 0x60, 0x01, 0x60, 0x01, 0x00, 0x00}));
    EXPECT_TRUE(logged(log, "BAM2MID: " + dir.file("song.bam") + " repeats without end; cut after"));
    EXPECT_GT(count(text, "Note_on_c"), 1000);
    EXPECT_NE(text.find("End_track"), std::string::npos);
    EXPECT_NE(text.find("End_of_file"), std::string::npos);
}

// Loops of waits write nothing, so neither the jumps nor the track's size
// stop them: the commands interpreted do. Label 1, x, label 2, x, 2000
// waits of 512 ticks, an inner and an outer jump of count 253 each (64516
// jumps, about 129 million commands), then a note the cut never reaches.
TEST_F(Bam2Mid, NestedLoopsOfWaitsAreCutAfterTheCommandBudget) {
    constexpr int64_t waits = 2000;
    Bytes b;
    b.str("CBMF").u8(0x51).u8(0x40).u8(0x52).u8(0x40);
    for (int64_t i = 0; i < waits; i++) b.u8(0xFF);
    b.u8(0x62).u8(253).u8(0x61).u8(253).u8(0x10).u8(0x3C).u8(0x00).u8(0x00);

    // The waits and jumps among the first BAM2MID_MAX_COMMANDS + 1 commands,
    // by the loop rules: label 1 and its x, then rounds of label 2 and its x
    // (the outer jump lands on label 2's command) and 254 inner passes of (the
    // waits, the inner jump), each round closed by the outer jump; a loop's
    // last jump goes on without jumping. An x is read as a command (0x40,
    // ignored) unless a jump lands after it.
    const int64_t budget = BAM2MID_MAX_COMMANDS + 1;
    int64_t commands = 2, waited = 0, jumps = 0;
    for (int round = 0; commands < budget; round++) {
        commands += 2;  // label 2 and its x
        for (int pass = 0; pass < 254 && commands < budget; pass++) {
            const int64_t n = std::min(waits, budget - commands);
            waited += n;
            commands += n;
            if (commands == budget) break;
            commands++;  // the inner jump
            jumps += pass < 253;
        }
        if (commands == budget) break;
        commands++;  // the outer jump
        jumps += round < 253;
    }
    ASSERT_LT(jumps, BAM2MID_MAX_JUMPS);

    const std::string text = csv(b.data());
    // Nothing but the tempo event was written when the budget ran out.
    EXPECT_TRUE(logged(log, "BAM2MID: " + dir.file("song.bam") + " repeats without end; cut after " +
                                std::to_string(jumps) + " jumps, " + std::to_string(budget) +
                                " commands and 7 track bytes, past the limit of commands"));
    EXPECT_EQ(count(text, "Note_on_c"), 0) << text;
    EXPECT_NE(text.find("1, " + std::to_string(waited * 512) + ", End_track"), std::string::npos) << text;
}

TEST_F(Bam2Mid, DelaysOf2To28TicksOrMoreGoOutInPieces) {
    // label 1, x, 2100 waits of 512 ticks, jump back 253 times: 254 rounds.
    Bytes b;
    b.str("CBMF").u8(0x51).u8(0x40);
    for (int i = 0; i < 2100; i++) b.u8(0xFF);
    b.u8(0x61).u8(253).u8(0x10).u8(0x3C).u8(0x00).u8(0x00);
    const std::string text = csv(b.data());
    const long long ticks = 2100LL * 512 * 254;
    ASSERT_GT(ticks, 1LL << 28);
    EXPECT_NE(text.find("1, " + std::to_string(ticks) + ", Note_on_c, 0, 60, 96"), std::string::npos)
        << text;
    EXPECT_EQ(count(text, "Text_t"), 1) << text;
}

TEST_F(Bam2Mid, ASongWithNotesRendersAsSoundThroughTimidity) {
    ByteList bam = song({0x30, 0x21, 0x31, 0x4F, 0x80, 0xF2, 0x72, 0x52, 0x73, 0x00, 0x00, 0x06});
    for (uint8_t note : {60, 64, 67, 72}) bam.insert(bam.end(), {0x10, note, 0xC0, 0x20});
    bam.insert(bam.end(), {0x00, 0x00});
    csv(bam);
    const std::string timidity = qeltest::on_path("timidity"), sox = qeltest::on_path("sox");
    ASSERT_FALSE(timidity.empty()) << "timidity is not installed";
    ASSERT_FALSE(sox.empty()) << "sox is not installed";
    const std::string cfg = dir.file("timidity.cfg"), wav = dir.file("song.wav");
    qeltest::write_file(cfg, std::string_view("soundfont /usr/share/sounds/sf2/TimGM6mb.sf2\n"));
    ASSERT_EQ(qeltest::run_program({timidity, "-c", cfg, "-Ow", "-o", wav, dir.file("song.bmd")},
                                   dir.path().string()),
              0);
    const std::string stat = qeltest::program_output({sox, wav, "-n", "stat"}, true);
    EXPECT_GT(qeltest::sox_rms_amplitude(stat), 0.001) << stat;
}

}  // namespace
