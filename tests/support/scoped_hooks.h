// The one way a test replaces hooks: a guard that puts the whole table back
// when its scope ends.
#pragma once

namespace qeltest {

// A hook table (error_hooks, ui_hooks, ...) as it is now, put back when the
// scope ends whatever the test set meanwhile; the second form also replaces
// the whole table at once. As a fixture's member it saves the table before
// SetUp and restores it after TearDown.
template <typename Hooks>
class ScopedHooks {
  public:
    explicit ScopedHooks(Hooks& table) : table_(table), saved_(table) {}
    ScopedHooks(Hooks& table, const Hooks& replacement) : ScopedHooks(table) { table = replacement; }
    ~ScopedHooks() { table_ = saved_; }
    ScopedHooks(const ScopedHooks&) = delete;
    ScopedHooks& operator=(const ScopedHooks&) = delete;

  private:
    Hooks& table_;
    Hooks saved_;
};

}  // namespace qeltest
