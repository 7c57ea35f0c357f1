/*
 * Defines the single shared copy of the script strings and timers.
 */
#include "script/plotdata.h"

PLOTSTRING PLOTSTR[PLOTSTR_COUNT];
std::vector<PLOTTIMER> TIMERS(TIMER_COUNT);
