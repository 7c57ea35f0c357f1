// Saves killed half-way: a forked child saves two play states in turn into
// one slot and two globals-only files into another, and is killed with
// SIGKILL, every other time at a random moment and otherwise as soon as one
// of its saves has made its temporary file; each time, both slots hold one
// of their two contents whole, and the next save succeeds.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <cerrno>
#include <random>

#include "savegame_testing.h"
#include "storage/filelayer.h"

namespace {

using namespace savetest;

// The saver's file filter tells through this pipe that a save made its
// temporary file; a full pipe drops the news rather than stop the saver.
int save_began[2] = {-1, -1};

FilterActionEnum tell_temporary_files(const std::string& name, int32_t, int32_t) {
    const std::string tail = ".rsav.tmp";
    if (name.size() >= tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0) {
        const char c = 1;
        if (write(save_began[1], &c, 1) < 0) {
        }
    }
    return DONT_HOOK;
}

void drain(int fd) {
    char buf[256];
    while (read(fd, buf, sizeof buf) > 0) {
    }
}

// A child forked once, whose own children do the saving. They are copies of
// a process that does not grow as the rounds run, so that two hundred of
// them start and end quickly. Commands and answers go through two pipes; a
// third tells that a saver has begun its work.
class SaverFactory {
  public:
    template <typename Work>
    explicit SaverFactory(Work work) {
        if (pipe(to_) != 0 || pipe(from_) != 0 || pipe(ready_) != 0) return;
        server_ = fork();
        if (server_ != 0) return;
        for (;;) {
            char cmd = 0;
            if (read(to_[0], &cmd, 1) != 1 || cmd == 'q') _exit(0);
            if (cmd == 'f') {
                worker_ = fork();
                if (worker_ == 0) {
                    const char go = 1;
                    if (write(ready_[1], &go, 1) != 1) _exit(1);
                    work();
                    _exit(0);
                }
                answer(worker_);
            } else if (cmd == 'w') {
                int status = 0;
                while (waitpid(worker_, &status, 0) < 0 && errno == EINTR) {
                }
                answer(status);
            }
        }
    }
    ~SaverFactory() {
        if (server_ <= 0) return;
        command('q');
        while (waitpid(server_, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    SaverFactory(const SaverFactory&) = delete;
    SaverFactory& operator=(const SaverFactory&) = delete;

    bool ready() const { return server_ > 0; }
    // A new saver's process id, once it has begun.
    pid_t start() {
        const pid_t pid = command('f');
        char go = 0;
        if (pid <= 0 || read(ready_[0], &go, 1) != 1) return -1;
        return pid;
    }
    // The last saver's wait status, once it has ended.
    int reap() { return command('w'); }

  private:
    void answer(int v) {
        if (write(from_[1], &v, sizeof v) != sizeof v) _exit(1);
    }
    int command(char c) {
        int v = -1;
        if (write(to_[1], &c, 1) != 1) return -1;
        if (c != 'q' && read(from_[0], &v, sizeof v) != sizeof v) return -1;
        return v;
    }
    int to_[2] = {-1, -1}, from_[2] = {-1, -1}, ready_[2] = {-1, -1};
    pid_t server_ = -1, worker_ = -1;
};

class KilledSaves : public SaveGameTest {
  protected:
    // The saves lie in memory when the system has /dev/shm, so that the
    // synced writes of 200 rounds need not wait for a disk.
    void SetUp() override {
        SaveGameTest::SetUp();
        open(save_game());
        char shm[] = "/dev/shm/qelsaves-XXXXXX";
        if (std::filesystem::is_directory("/dev/shm") && mkdtemp(shm)) {
            memory_folder_ = shm;
            SAVEDIR = memory_folder_;
        }
    }
    void TearDown() override {
        if (!memory_folder_.empty()) std::filesystem::remove_all(memory_folder_);
        SaveGameTest::TearDown();
    }
    std::string memory_folder_;
    // Play state A or B: money and a global of their own, and a party that
    // makes the two documents differ in length.
    static void put_state(bool b) {
        GOLD = b ? 2222 : 1111;
        GLOBAL[7] = b ? 22 : 11;
        for (int i = 0; i < PARTY_SLOTS; i++) {
            GAM.HERO[i].ID = b || i < 4 ? i % 3 : -1;
            GAM.HERO[i].NAME = b ? "Bravo" + std::to_string(i) : "A";
        }
    }
    static void put_globals(bool b) { GLOBAL[5] = b ? 55 : 5; }
};

TEST_F(KilledSaves, EveryKillLeavesEachSlotWholeAndTheNextSaveWorks) {
    put_state(false);
    ASSERT_TRUE(SAVEGAME(3));
    put_globals(false);
    SAVEGLOBALVARS(4, 0, 10);
    ASSERT_EQ(pipe(save_began), 0);
    fcntl(save_began[0], F_SETFL, O_NONBLOCK);
    fcntl(save_began[1], F_SETFL, O_NONBLOCK);
    SaverFactory savers([] {
        set_OPEN_hook(tell_temporary_files, true, nullptr);
        for (bool b = true;; b = !b) {
            put_state(b);
            SAVEGAME(3);
            put_globals(b);
            SAVEGLOBALVARS(4, 0, 10);
        }
    });
    ASSERT_TRUE(savers.ready());
    std::mt19937 rng(47);
    std::uniform_int_distribution<int> wait_us(0, 8000), after_begin_us(0, 1000);
    for (int round = 0; round < 200; round++) {
        SCOPED_TRACE("round " + std::to_string(round));
        drain(save_began[0]);
        const pid_t saver = savers.start();
        ASSERT_GT(saver, 0);
        if (round % 2 == 0) {
            pollfd began{save_began[0], POLLIN, 0};
            ASSERT_EQ(poll(&began, 1, 60000), 1) << "the saver never began a save";
            usleep(static_cast<useconds_t>(after_begin_us(rng)));
        } else {
            usleep(static_cast<useconds_t>(wait_us(rng)));
        }
        kill(saver, SIGKILL);
        const int status = savers.reap();
        ASSERT_TRUE(WIFSIGNALED(status));

        take_reports();
        ASSERT_EQ(NEW_LOADGAME(3), "");
        EXPECT_EQ(warnings(), std::vector<std::string>{});
        const bool b = GOLD == 2222;
        EXPECT_TRUE(GOLD == 1111 || b) << GOLD;
        EXPECT_EQ(GLOBAL[7], b ? 22 : 11);
        EXPECT_EQ(GAM.HERO[10].NAME, b ? "Bravo10" : "A");
        GLOBAL[5] = 0;
        NEW_LOADGLOBALVARS(4, 0, 10);
        EXPECT_TRUE(GLOBAL[5] == 5 || GLOBAL[5] == 55) << GLOBAL[5];
        EXPECT_EQ(COUNT_USED_SAVE_SLOTS(), 1) << "slot 3 once, the globals-only slot 4 not";

        put_state(false);
        ASSERT_TRUE(SAVEGAME(3));
        put_globals(false);
        SAVEGLOBALVARS(4, 0, 10);
        ASSERT_FALSE(qeltest::file_exists(saves_.slot(3) + ".tmp"));
    }
    close(save_began[0]);
    close(save_began[1]);
}

}  // namespace
