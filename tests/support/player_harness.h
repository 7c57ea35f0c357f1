// The end-to-end harness: runs this build's player program as a child,
// headless (SDL's dummy video and audio drivers), with HOME, XDG_CONFIG_HOME,
// TMPDIR and its start folder inside the test's own folder; follows its debug
// log from the moment the file appears (a clean exit deletes a log that holds
// nothing important, so the lines are kept as they were read); and closes,
// stops, continues or kills it as a user or the system would. A sanitizer
// report on the child's standard error fails the test.
//
// Its input comes from replay files (support/replay_file.h); checkpoint
// screenshots are read back by a reader of the 8-bit BMP layout of our own.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/fixture_game.h"
#include "support/fixtures.h"
#include "support/replay_file.h"

namespace qeltest {

// ---- The fixture game ----------------------------------------------------------------------

// A game the player can start: the fixture writer's game with one start map
// (map 0, 16 x 10, one empty layer) and hero definition 0 as the start hero.
FixtureGame playable_game();

// ---- 8-bit BMP files -------------------------------------------------------------------------

struct Bmp8 {
    int32_t width = 0, height = 0;
    std::vector<uint32_t> palette;  // 0x00RRGGBB
    std::vector<uint8_t> pixels;    // top row first
    bool ok = false;
    std::string error;
};
// A BITMAPINFOHEADER file of 8 bits per pixel, uncompressed, rows bottom first.
Bmp8 read_bmp8(const std::string& path);

// ---- The player as a child -------------------------------------------------------------------

class PlayerRun {
  public:
    PlayerRun();
    ~PlayerRun();  // kills a child still running
    PlayerRun(const PlayerRun&) = delete;
    PlayerRun& operator=(const PlayerRun&) = delete;

    const TempDir& dir() const { return dir_; }
    // The folders the child is given.
    std::string home() const { return dir_.file("home"); }
    std::string config() const { return dir_.file("home/.config"); }
    std::string tmp() const { return tmp_.empty() ? dir_.file("tmp") : tmp_; }
    // Gives the next start another run's TMPDIR, so that two runs meet there.
    void share_tmp(const std::string& folder) { tmp_ = folder; }
    // The next start draws on this X display through SDL's x11 driver, not
    // the dummy one, so that its window can be seen as a window manager does;
    // such a child is checked by every sanitizer but the leak checker.
    void use_display(const std::string& display) { display_ = display; }
    std::string start_folder() const { return dir_.file("start"); }
    // A path inside the start folder.
    std::string at_start(const std::string& name) const { return start_folder() + "/" + name; }

    // Starts the player with these words; the debug log is followed in
    // log_folder (the start folder unless given).
    void start(const std::vector<std::string>& args, const std::string& log_folder = "");
    bool running();
    // Waits (bounded by seconds of real time) until the followed log holds
    // text; on timeout kills the child, fails the test and shows the log's tail.
    bool wait_for_log(const std::string& text, double seconds = 120);
    // The same for a file or folder to exist.
    bool wait_for_path(const std::string& path, double seconds = 120);
    // SIGTERM, a quit request as closing the window is.
    void close_window();
    // SIGHUP: the terminal that started it closes.
    void hang_up();
    void stop();   // SIGSTOP
    void resume(); // SIGCONT
    void kill();   // SIGKILL
    // The exit code (minus the signal that ended it), waiting at most seconds;
    // on timeout the child is killed and the test fails.
    int wait_exit(double seconds = 120);

    // The log as followed, its lines without their time stamps.
    std::vector<std::string> log_lines();
    std::string log_text();
    // Whether the lines hold these texts in this order (other lines between).
    bool log_in_order(const std::vector<std::string>& texts);
    std::string stderr_text() const;

  private:
    void poll_log();

    TempDir dir_;
    pid_t pid_ = -1;
    int status_ = 0;
    bool exited_ = false;
    std::string tmp_;
    std::string display_;
    std::string log_path_;
    std::string followed_;  // every log text seen, in order
    std::string current_;   // the file's content at the last read
};

}  // namespace qeltest
