// The play state that scripts change through their commands and the script
// debugger shows: the script strings and the script timers. Map mode and the
// script commands keep them (the timer counting, the string and timer
// commands); they are declared on the interpreter's floor so that the
// debugger below those floors can read them. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One script string. Map mode adds its display fields beside the text; an
// entry is empty when S is "", COL -1 and the rest 0.
struct PLOTSTRING {
    std::string S;
    int32_t X = 0, Y = 0;  // screen position
    int32_t COL = -1;      // text colour, -1 the default
    int32_t BGCOL = 0;     // 0 none
    int32_t BITS = 0;      // bit 0 visible, bit 1 style
};
constexpr int32_t PLOTSTR_COUNT = 100;
extern PLOTSTRING PLOTSTR[PLOTSTR_COUNT];

// One script timer.
struct PLOTTIMER {
    int32_t COUNT = 0;  // units left
    // Ticks per unit while running; a timer that ran out holds -(speed + 1).
    int32_t SPEED = 0;
    int32_t TICKS = 0;    // ticks counted in the current unit
    int32_t TRIGGER = 0;  // a script id; -2 game over; other negative values nothing
    int32_t FLAGS = 0;
    int32_t ST = 0;             // the script string id + 1 that shows it, 0 none
    int32_t FINISHED_TICK = 0;  // the trigger log's TICK when it last ran out
};
constexpr int32_t TIMER_COUNT = 16;
// Timers 0 to 15 from the start; the script commands may add more.
extern std::vector<PLOTTIMER> TIMERS;
