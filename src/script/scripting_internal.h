// What the modules of the interpreter floor share and nothing else needs: the
// calls through interpreter_hooks with their defaults, and preparing an
// instance without making a text of its success.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "script/scripting.h"

// prepare_instance's rare steps.
void report_stale_start();
const char* nest_in_parent(int32_t index, const SCRIPTDATA& script);

// Most frames hold a few words, for which a call of memset costs more than
// the stores. The empty asm hides the counter from the compiler, which would
// otherwise make the loop that call; it clobbers no memory, so the caller's
// values stay in registers around it.
[[gnu::always_inline]] inline void zero_words(int32_t* words, int32_t n) {
    if (n > 16) {
        std::memset(words, 0, size_t(n) * sizeof(int32_t));
        return;
    }
    for (int32_t i = 0; i < n; i++) {
        words[i] = 0;
        asm("" : "+r"(i));
    }
}

// The same for copying a few words.
[[gnu::always_inline]] inline void copy_words(int32_t* to, const int32_t* from, int32_t n) {
    for (int32_t i = 0; i < n; i++) {
        to[i] = from[i];
        asm("" : "+r"(i));
    }
}

// The parts of prepare_instance that a program's call of a cached script
// needs at once (the rest is written where the callee first stops): the
// record, the words and the return value; then the frames, the own one from
// HEAP index start, its first nargs locals (nargs <= VARS) taking args and
// the others 0. place_frame gives null, or the reason the frame cannot be.
[[gnu::always_inline]] inline void open_frame_record(OLDSCRIPTSTATE& s, SCRIPTDATA* script) {
    s.RET = 0;
    s.SCR = script;
    s.SCRDATA = script->PTR.get();
}
[[gnu::always_inline]] inline const char* place_frame(OLDSCRIPTSTATE& s, int32_t start, SCRIPTDATA* script,
                                                      const int32_t* args, int32_t nargs) {
    const int32_t vars = script->VARS;
    s.FRAMES[0] = {start, vars};
    for (int32_t d = 1; d <= MAX_NESTDEPTH; d++) s.FRAMES[d] = {};
    s.HEAPEND = start + vars;
    if (s.HEAPEND > HEAP_LAST) return "script heap overflow";
    copy_words(HEAP + start, args, nargs);
    zero_words(HEAP + start + nargs, vars - nargs);
    return nullptr;
}

// OLDSCRIPTSTATE_INIT's work: null on success, else the reason. The first
// nargs locals (nargs <= VARS) take args, as SETSCRIPTARG would store them
// afterwards; the others are 0.
[[gnu::always_inline]] inline const char* prepare_instance(int32_t index, SCRIPTDATA* script,
                                                           const int32_t* args = nullptr, int32_t nargs = 0) {
    OLDSCRIPTSTATE& s = SCRAT[index];
    const int32_t id = script->ID;
    s.STATE = ststart;
    s.PTR = s.DEPTH = s.CURARGN = 0;
    s.STACKBASE = -1;
    open_frame_record(s, script);
    s.ID = std::abs(id);
    if (id < 0) [[unlikely]]
        report_stale_start();
    const int32_t start = index == 0 ? 0 : SCRAT[index - 1].HEAPEND;
    if (const char* err = place_frame(s, start, script, args, nargs)) return err;
    if (script->PARENT != 0) [[unlikely]] {
        if (const char* err = nest_in_parent(index, *script)) return err;
    }
    CURCMD = reinterpret_cast<SCRIPTCOMMAND*>(s.SCRDATA);
    return nullptr;
}

// RUNSCRIPT's steps, shared with the interpreter's calls of cached scripts.
// The running instance remembers the node it stands at.
inline void save_current_node(SCRIPTINST& cur, const SCRIPTCOMMAND& node) {
    cur.CURKIND = node.KIND;
    cur.CURVALUE = node.VALUE;
    cur.CURARGC = node.ARGC;
}
// The new instance's own record for script n, but for its saved node.
inline void name_instance(SCRIPTINST& inst, SCRIPTDATA* script, int32_t n) {
    inst.SCR = script;
    inst.ID = n;
    inst.WATCHED = inst.STARTED = false;
    inst.WAITING = WAITINGONNOTHING;
    inst.WAITARG = inst.WAITARG2 = 0;
}
// The use counter and the new instance's own record, for script n.
inline void open_instance(SCRIPTINST& inst, SCRIPTDATA& script, int32_t n) {
    script.LASTUSE = ++SCRIPTCTR;
    name_instance(inst, &script, n);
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
