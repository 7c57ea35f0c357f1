// What the modules of the interpreter floor share and nothing else needs: the
// calls through interpreter_hooks with their defaults, and preparing an
// instance without making a text of its success.
#pragma once

#include <cstdint>

#include "script/scripting.h"

// OLDSCRIPTSTATE_INIT's work: null on success, else the reason.
const char* prepare_instance(int32_t index, SCRIPTDATA* script);

// RUNSCRIPT's steps, shared with the interpreter's calls of cached scripts.
// The running instance remembers the node it stands at.
inline void save_current_node(SCRIPTINST& cur, const SCRIPTCOMMAND& node) {
    cur.CURKIND = node.KIND;
    cur.CURVALUE = node.VALUE;
    cur.CURARGC = node.ARGC;
}
// The use counter and the new instance's own record, for script n.
inline void open_instance(SCRIPTINST& inst, SCRIPTDATA& script, int32_t n) {
    script.LASTUSE = ++SCRIPTCTR;
    inst.ID = n;
    inst.WATCHED = inst.STARTED = false;
    inst.WAITING = WAITINGONNOTHING;
    inst.WAITARG = inst.WAITARG2 = 0;
    inst.CURKIND = inst.CURVALUE = inst.CURARGC = -1;
}
// The prepared instance in slot index holds a reference and is the top.
inline void push_instance(SCRIPTDATA& script, int32_t index) {
    if (++script.REFCOUNT == 1) UNUSED_SCRIPT_CACHE_MEM -= script.SIZE;
    NOWSCRIPT = index;
}

// The profiler's fibre clocks, only while SCRIPTPROFILING (they guard themselves).
void profiler_start_fibre_timing();
void profiler_stop_fibre_timing();
// The trigger log is on.
bool script_log_enabled();
// The debugger's mode word, DEBUG_SCRIPTS; 0 without a debugger.
int32_t& debug_scripts_word();
// BREAKPOINT(DEBUG_SCRIPTS, callspot).
void script_breakpoint(int32_t callspot);
