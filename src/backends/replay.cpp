/*
 * Writes keyboard changes and typed text to a file tick by tick, and feeds them back later with
 * the random generator reseeded to the stored seed. RECORD and REPLAY hold the two sessions; each
 * start function refuses to run while the other session is active or paused. A recording stores
 * differences from RECORD.last_kb, so a replay must apply the records in order onto
 * REPLAY_INPUT.kb, which carries key states from one tick to the next. LOAD_REPLAY_HEADER runs at
 * the start of every play, and REPLAY_INPUT_TICK then reads one record ahead and waits until its
 * tick comes. Errors in the file end in STOP_REPLAYING_INPUT, which closes it.
 */
#include "backends/replay.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstring>

#include "foundation/debuglog.h"
#include "foundation/files.h"
#include "foundation/numbers.h"
#include "graphics/allmodex.h"
#include "storage/filelayer.h"

RECORDSTATE RECORD;
REPLAYSTATE REPLAY;
ReplayHooks replay_hooks;

namespace {

const char MAGIC[] = "QELMARINkeys";
// The twelve characters without the terminating zero, which is not written to the file.
constexpr size_t MAGIC_LEN = 12;

std::string quoted(const std::string& s) {
    return "\"" + s + "\"";
}

void put_le32(std::string& out, uint32_t v) {
    // Shifting out the low byte first fixes the file's byte order whatever the machine's own is: 4
    // becomes the bytes 4, 0, 0, 0.
    for (int i = 0; i < 4; i++) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

void put_le64(std::string& out, uint64_t v) {
    for (int i = 0; i < 8; i++) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Reads n little-endian bytes at the current position; false when the file
// ended first.
bool get_le(int32_t fnum, uint64_t& v, size_t n) {
    // n may be at most 8, the size of this buffer. The zero fill makes bytes missing at the end of
    // the file count as 0, so v is defined even when the result is false.
    uint8_t buf[8] = {};
    const size_t got = file_get(fnum, -1, buf, n);
    v = 0;
    for (size_t i = 0; i < n; i++) v |= uint64_t(buf[i]) << (8 * i);
    return got == n;
}

bool get_i32(int32_t fnum, int32_t& out) {
    uint64_t v;
    const bool ok = get_le(fnum, v, 4);
    out = static_cast<int32_t>(static_cast<uint32_t>(v));
    return ok;
}

bool get_u8(int32_t fnum, int32_t& out) {
    uint64_t v;
    const bool ok = get_le(fnum, v, 1);
    out = static_cast<int32_t>(v);
    return ok;
}

void skip(int32_t fnum, int64_t n) {
    file_seek(fnum, file_tell(fnum) + n);
}

double wall_seconds() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

void report_and_show(const std::string& msg, ErrorLevel errorlevel) {
    // An empty message reports nothing, which lets callers stop a session silently or after
    // showing their own overlay text.
    if (msg.empty()) return;
    debugc(errorlevel, msg);
    SHOW_OVERLAY_MESSAGE(msg, 3);
}

bool in_replay_controls = false;

}  // namespace

// ---- Recording ----------------------------------------------------------------------------

void START_RECORDING_INPUT(const std::string& filename) {
    if (REPLAY.active || REPLAY.paused) {
        DEBUG("Can't record input because already replaying input!");
        return;
    }
    if (ISFILE(filename))
        DEBUG("Replacing the input recording that already existed at " + quoted(filename));
    // Starting from fresh state puts tick at -1, so the first RECORD_INPUT_TICK counts tick 0,
    // just as a replay does.
    RECORD = RECORDSTATE{};
    int32_t fnum = 0;
    if (OPENFILE(filename, FOR_BINARY | ACCESS_WRITE, fnum) != 0) {
        // Nothing is recorded without a file: carrying on would report a
        // recording that is not being made.
        STOP_RECORDING_INPUT("Couldn't open " + filename, errError);
        RECORD.file = -1;
        return;
    }
    RECORD.file = fnum;
    const double seed = wall_seconds() * 1000000000.0;
    std::string header(MAGIC, MAGIC_LEN);
    put_le32(header, QELKEYS_VERSION);
    uint64_t bits;
    // Copies the double's bit pattern, so the replay gets exactly the same seed back, with no
    // rounding through text or an integer.
    std::memcpy(&bits, &seed, 8);
    put_le64(header, bits);
    file_put(fnum, -1, header.data(), header.size());
    // The generator is seeded with the very value written to the header; seeding it with anything
    // else would make the replay diverge from the recorded run.
    RESEED_PRNG(seed);
    RECORD.active = true;
    DEBUGINFO("Recording keyboard input to: " + quoted(filename));
}

void STOP_RECORDING_INPUT(const std::string& msg, ErrorLevel errorlevel) {
    report_and_show(msg, errorlevel);
    // The message above is shown even when no session is open, which START_RECORDING_INPUT uses to
    // report a failed open. The file is closed just for a session that was active or paused, so a
    // repeated stop does not close it twice.
    if (RECORD.active || RECORD.paused) {
        file_close(RECORD.file);
        RECORD.file = -1;
        RECORD.active = false;
        RECORD.paused = false;
        DEBUGINFO("STOP recording input");
    }
}

void PAUSE_RECORDING_INPUT() {
    if (!RECORD.active) return;
    RECORD.active = false;
    RECORD.paused = true;
    // Keeps the keyboard as it is at the pause; RESUME_RECORDING_INPUT puts it back.
    RECORD.last_kb = REAL_INPUT.kb;
}

void RESUME_RECORDING_INPUT() {
    if (!RECORD.paused) return;
    RECORD.active = true;
    RECORD.paused = false;
    // Keys changed during the pause must not show up as a difference.
    REAL_INPUT.kb = RECORD.last_kb;
}

void RECORD_INPUT_TICK() {
    // Counted even when no record is written, because the gaps between the stored tick numbers are
    // what tell a replay how many idle ticks to wait.
    RECORD.tick++;
    const auto& keys = REAL_INPUT.kb.keys;
    const auto& last = RECORD.last_kb.keys;
    int changed = 0, nonzero = 0;
    for (int sc = 0; sc < 128; sc++) {
        if (keys[sc] != last[sc]) changed++;
        if (keys[sc]) nonzero++;
    }
    const std::string& text = REAL_INPUT.kb.inputtext;
    // A tick is skipped just when nothing changed, no key has any state and no text came in. A key
    // that is merely held still produces a record, and REPLAY_INPUT_TICK relies on this when it
    // complains about a key being down on a tick without one.
    if (changed == 0 && nonzero == 0 && text.empty()) return;

    std::string rec;
    put_le32(rec, static_cast<uint32_t>(RECORD.tick));
    // The duration has a single byte in the file, so a tick of 300 ms is stored as 255.
    rec += static_cast<char>(std::clamp(REAL_INPUT.elapsed_ms, 0, 255));
    // At most 128, one for each scancode, so the count fits its byte. The loop below must use the
    // same comparison, or the count and the pairs that follow would disagree and the reader would
    // lose its place.
    rec += static_cast<char>(changed);
    for (int sc = 0; sc < 128; sc++) {
        if (keys[sc] == last[sc]) continue;
        rec += static_cast<char>(sc);
        rec += static_cast<char>(keys[sc] & 0xFF);
    }
    // Text beyond 255 bytes is cut, since its length is stored in one byte. One changed key and
    // one typed character make a record of 4 + 1 + 1 + 2 + 1 + 1 = 10 bytes.
    const size_t len = std::min<size_t>(text.size(), 255);
    rec += static_cast<char>(len);
    rec.append(text, 0, len);
    file_put(RECORD.file, -1, rec.data(), rec.size());
    // The next record is a difference from this one. On a skipped tick the keys equal last_kb
    // already, so the early return needs no update.
    RECORD.last_kb = REAL_INPUT.kb;
}

// ---- Replaying ----------------------------------------------------------------------------

void START_REPLAYING_INPUT(const std::string& filename, int32_t num_repeats) {
    if (RECORD.active || RECORD.paused) {
        DEBUG("Can't replay input because already recording input!");
        return;
    }
    REPLAY = REPLAYSTATE{};
    REPLAY.filename = filename;
    // The records hold changes alone, so a replay has to begin from a reset keyboard rather than
    // from what an earlier replay left behind.
    REPLAY_INPUT.kb.RESET();
    int32_t fnum = 0;
    if (OPENFILE(filename, FOR_BINARY | ACCESS_READ, fnum) != 0) {
        // REPLAY.active is still false here, so this call reports the error and closes nothing.
        STOP_REPLAYING_INPUT("Couldn't open " + filename, errError);
        REPLAY.file = -1;
        return;
    }
    REPLAY.file = fnum;
    // Set before the header is read, because STOP_REPLAYING_INPUT closes the file just for an
    // active or paused session, and a bad header must release it.
    REPLAY.active = true;
    REPLAY.repeat_count = num_repeats;
    LOAD_REPLAY_HEADER();
}

void LOAD_REPLAY_HEADER() {
    // File positions count from 1, so this returns to the first byte, which every repeat needs.
    // The header takes 12 + 4 + 8 = 24 bytes and the records begin at position 25.
    file_seek(REPLAY.file, 1);
    char magic[MAGIC_LEN] = {};
    file_get(REPLAY.file, -1, magic, MAGIC_LEN);
    if (std::memcmp(magic, MAGIC, MAGIC_LEN) != 0) {
        STOP_REPLAYING_INPUT("No QELMARINkeys header in " + quoted(REPLAY.filename), errError);
        return;
    }
    int32_t version = 0;
    get_i32(REPLAY.file, version);
    if (version != QELKEYS_VERSION) {
        STOP_REPLAYING_INPUT("Unknown qelkey version code " + std::to_string(version) + " in " +
                                 quoted(REPLAY.filename) +
                                 ". Only know how to understand version 4",
                             errError);
        return;
    }
    uint64_t bits = 0;
    get_le(REPLAY.file, bits, 8);
    double seed;
    std::memcpy(&seed, &bits, 8);
    RESEED_PRNG(seed);
    DEBUGINFO("Replaying keyboard input from: " + quoted(REPLAY.filename));
    READ_REPLAY_LENGTH();
    // Turned on for the first play alone, so that a player who hides the display does not see it
    // come back with every repeat.
    if (REPLAY.repeats_done == 0) OVERLAY_REPLAY_DISPLAY = true;
}

// Walks through all records once to find the total length, without touching the keyboard state,
// and then returns to the first record. Damage ends the walk and leaves the length counted up to
// there; it does not stop the replay, since REPLAY_INPUT_TICK makes its own checks.
void READ_REPLAY_LENGTH() {
    const int64_t start = file_tell(REPLAY.file);
    int32_t prev = 0;
    int64_t length_ms = 0;
    while (!file_eof(REPLAY.file)) {
        int32_t tick = 0, ms = 0, n = 0, len = 0;
        if (!get_i32(REPLAY.file, tick)) break;
        if (tick < prev) {
            VISIBLE_DEBUG("Replay corrupt: tick " + std::to_string(tick) + " occurs after " +
                          std::to_string(prev));
            break;
        }
        get_u8(REPLAY.file, ms);
        // The record's duration is charged for each tick since the previous record: tick 10
        // followed by tick 13 with 50 ms adds 150 ms. The product is taken in 64 bits, as a
        // damaged tick number can be huge.
        length_ms += int64_t(ms) * (int64_t(tick) - prev);
        get_u8(REPLAY.file, n);
        if (n > 128) {
            VISIBLE_DEBUG("Replay corrupt: presses=" + std::to_string(n));
            break;
        }
        // Each key change is a scancode byte and a state byte, so three changes are skipped as 6
        // bytes.
        skip(REPLAY.file, 2 * n);
        get_u8(REPLAY.file, len);
        skip(REPLAY.file, len);
        prev = tick;
    }
    REPLAY.length_ms = static_cast<int32_t>(std::min<int64_t>(length_ms, INT32_MAX));
    REPLAY.length_ticks = prev;
    // The replay reads on from here, so the position must be that of the first record again.
    file_seek(REPLAY.file, start);
}

void RESTART_REPLAYING_INPUT() {
    // Clears the position and the record read ahead but leaves repeat_count and repeats_done
    // alone, so the number of plays carries on. Loading the header also reseeds the generator,
    // which makes each play start alike.
    REPLAY.tick = -1;
    REPLAY.nexttick = -1;
    REPLAY.play_position_ms = 0;
    LOAD_REPLAY_HEADER();
}

void REPLAY_INPUT_TICK() {
    // One call plays one tick. The loop below goes round again just to restart at the end of the
    // file or to turn a truncated record into that end.
    REPLAY.tick++;
    KEYBOARDSTATE& kb = REPLAY_INPUT.kb;
    // A play that reaches the end of the file again within the tick that
    // restarted it had no record to play; every further play would be the
    // same nothing, so the repeats end there instead of spinning through them.
    bool restarted_this_tick = false;
    for (;;) {
        // The end of the file counts as the end of a play just when no record is waiting; the last
        // record's tick may still lie ahead.
        if (REPLAY.nexttick == -1 && file_eof(REPLAY.file)) {
            REPLAY.repeats_done++;
            if (restarted_this_tick && REPLAY.repeats_done < REPLAY.repeat_count) {
                DEBUG("Replay of " + quoted(REPLAY.filename) + " has no input records to play; skipping the " +
                      std::to_string(REPLAY.repeat_count - REPLAY.repeats_done) + " plays left");
                REPLAY.repeats_done = REPLAY.repeat_count;
            }
            if (REPLAY.repeats_done >= REPLAY.repeat_count) {
                STOP_REPLAYING_INPUT("The end of the playback file was reached.", errInfo);
                return;
            }
            RESTART_REPLAYING_INPUT();
            // LOAD_REPLAY_HEADER can stop the replay and close the file, in which case there is
            // nothing left to read.
            if (!REPLAY.active) return;
            // This tick is the first of the new play.
            REPLAY.tick = 0;
            restarted_this_tick = true;
            continue;
        }
        if (REPLAY.nexttick == -1) {
            REPLAY.fpos = file_tell(REPLAY.file);
            int32_t tick = 0, ms = 0;
            // A record cut short by the end of the file is the end of the play.
            if (!get_i32(REPLAY.file, tick) || !get_u8(REPLAY.file, ms)) {
                // Moves past the last byte so that the next round finds the end of the file and
                // handles it as a finished play.
                file_seek(REPLAY.file, file_lof(REPLAY.file) + 1);
                continue;
            }
            REPLAY.nexttick = tick;
            // Only the tick and duration are consumed here. The rest of the record stays unread
            // until its tick is due, so the file position must not move in between.
            REPLAY.next_tick_ms = ms;
        }
        if (REPLAY.nexttick > REPLAY.tick) {
            for (int sc = 0; sc < 128; sc++) {
                if (kb.keys[sc] == 0) continue;
                DEBUG("bad recorded key input: key " + std::to_string(sc) +
                      " is down, but expected tick " + std::to_string(REPLAY.tick) + " is missing");
                break;
            }
            // A tick without a record leaves the keys as they were and has no text. The play
            // position advances by the waiting record's duration, the way READ_REPLAY_LENGTH
            // charges a gap.
            REPLAY_INPUT.elapsed_ms = 1;
            REPLAY.play_position_ms += REPLAY.next_tick_ms;
            kb.inputtext.clear();
            return;
        }
        // Records come in increasing tick order, so a record for a tick that
        // has already been played (a negative tick always is) can only come
        // from a damaged file: the replay stops rather than guess. The
        // difference is taken in 64 bits, where no pair of ticks overflows.
        if (REPLAY.nexttick < REPLAY.tick) {
            STOP_REPLAYING_INPUT("input replay late for tick " + std::to_string(REPLAY.nexttick) + " (" +
                                     std::to_string(int64_t{REPLAY.nexttick} - REPLAY.tick) + ")",
                                 errError);
            return;
        }

        // Kept for the error messages below.
        const int32_t rectick = REPLAY.nexttick;
        REPLAY_INPUT.elapsed_ms = REPLAY.next_tick_ms;
        REPLAY.play_position_ms += REPLAY.next_tick_ms;
        int32_t n = 0;
        get_u8(REPLAY.file, n);
        if (n > 128) {
            STOP_REPLAYING_INPUT("input replay tick " + std::to_string(rectick) +
                                     " has invalid number of keypresses " + std::to_string(n),
                                 errError);
            return;
        }
        for (int i = 0; i < n; i++) {
            int32_t sc = 0, state = 0;
            get_u8(REPLAY.file, sc);
            get_u8(REPLAY.file, state);
            // Only a damaged file names a key beyond the keyboard's 128.
            if (sc > scLAST) {
                STOP_REPLAYING_INPUT("input replay tick " + std::to_string(rectick) +
                                         " has invalid scancode " + std::to_string(sc),
                                     errError);
                return;
            }
            // Keys the record does not name keep their earlier state, since the record lists
            // changes alone.
            kb.keys[sc] = state;
        }
        int32_t len = 0;
        get_u8(REPLAY.file, len);
        // Sized before the read so the bytes land directly in the string; an empty text also
        // clears the previous tick's.
        kb.inputtext.assign(static_cast<size_t>(len), '\0');
        if (len) file_get(REPLAY.file, -1, kb.inputtext.data(), static_cast<size_t>(len));
        // Marks the record as used up, so the next call reads a new one.
        REPLAY.nexttick = -1;
        return;
    }
}

void STOP_REPLAYING_INPUT(const std::string& msg, ErrorLevel errorlevel) {
    report_and_show(msg, errorlevel);
    if (REPLAY.active || REPLAY.paused) {
        file_close(REPLAY.file);
        REPLAY.file = -1;
        REPLAY.active = false;
        REPLAY.paused = false;
        debugc(errorlevel, "STOP replaying input");
        USE_SPEED_CONTROL = true;
    }
    // Reset even when no replay was running, so a speed chosen with the replay keys does not
    // outlive it.
    BASE_FPS_MULTIPLIER = 1.0;
}

void PAUSE_REPLAYING_INPUT() {
    if (!REPLAY.active) return;
    // The file stays open with its position, tick and read-ahead record intact, so resuming
    // continues at the same point.
    REPLAY.active = false;
    REPLAY.paused = true;
}

void RESUME_REPLAYING_INPUT() {
    if (!REPLAY.paused) return;
    REPLAY.active = true;
    REPLAY.paused = false;
}

// ---- The replay's own keys -------------------------------------------------------------------

void REPLAY_CONTROLS() {
    if (in_replay_controls) {
        debugc(errShowBug, "REPLAY_CONTROLS: Reentry shouldn't happen");
        return;
    }
    in_replay_controls = true;
    if (REAL_KEYVAL(scF1) > 1) {
        // ALLMODEX_CONTROLS calls this function just while a replay is active, so pausing first
        // keeps key updates made by the help page from coming back in here.
        PAUSE_REPLAYING_INPUT();
        // Remembered because hide_overlays also hides the replay display.
        const bool overlay_was = OVERLAY_REPLAY_DISPLAY;
        if (replay_hooks.hide_overlays) replay_hooks.hide_overlays();
        BASE_FPS_MULTIPLIER = 1.0;
        if (replay_hooks.show_help) replay_hooks.show_help("share_replay");
        // Runs while the replay is still paused, before the old display setting and the replay
        // come back.
        SETKEYS();
        OVERLAY_REPLAY_DISPLAY = overlay_was;
        RESUME_REPLAYING_INPUT();
    }
    if (REAL_KEYVAL(scSpace) > 1) OVERLAY_REPLAY_DISPLAY = !OVERLAY_REPLAY_DISPLAY;
    if (REAL_INPUT.carray[ctlCancel] > 1) REPLAY_MENU();
    if (REAL_INPUT.carray[ctlLeft] > 1) {
        BASE_FPS_MULTIPLIER /= 2;
        OVERLAY_REPLAY_DISPLAY = true;
    }
    if (REAL_INPUT.carray[ctlRight] > 1) {
        BASE_FPS_MULTIPLIER *= 2;
        OVERLAY_REPLAY_DISPLAY = true;
    }
    // From 1.0 this allows three halvings (0.125) or nine doublings (512); further presses leave
    // the speed at the limit.
    BASE_FPS_MULTIPLIER = std::clamp(BASE_FPS_MULTIPLIER, 0.125, 512.0);
    in_replay_controls = false;
}

void REPLAY_MENU() {
    PAUSE_REPLAYING_INPUT();
    if (replay_hooks.ensure_normal_palette) replay_hooks.ensure_normal_palette();
    const double saved_multiplier = BASE_FPS_MULTIPLIER;
    BASE_FPS_MULTIPLIER = 1.0;
    // Without a menu hook the answer is 0, the same as cancelling the box, so the replay resumes.
    const int choice = replay_hooks.multichoice
                           ? replay_hooks.multichoice("Stop replaying recorded input?",
                                                      {"Resume Replay", "End Replay"}, 0, 0)
                           : 0;
    if (choice == 1) {
        STOP_REPLAYING_INPUT("Playback cancelled.", errError);
    } else {
        // Needed just when resuming: STOP_REPLAYING_INPUT sets the multiplier to 1.0 itself.
        BASE_FPS_MULTIPLIER = saved_multiplier;
        RESUME_REPLAYING_INPUT();
    }
    if (replay_hooks.restore_previous_palette) replay_hooks.restore_previous_palette();
}
