// Compiled scripts and their cache, triggers and fibres: the face of the
// script interpreter's floor (the core loop is oldzvinterpreter.h).
//
// A game's compiled scripts come in the lump archive GAME + ".zvp". LOAD_ZVP
// unpacks it into a folder of its own under TMPDIR (compiled_scripts_folder),
// emptied first, so no lump of it can overwrite another file of the run and a
// script removed from the archive is gone after a reload. There it holds the
// header lump "zv", the command names "commands.bin" and one file per script,
// named by the decimal id with ".zvz" (or ".zvx").
//
// The compiled script file: little-endian signed values, 16-bit header fields
// sign-extended, each present only when HEADERLEN holds it:
//   0 HEADERLEN (at least 4)   2 VARS (4+; 0..256)   4 ARGS (6+; 0..VARS, else 999)
//   6 SCRFORMAT (8+; <1 16-bit words, 1..3 32-bit, above 3 refused)
//   8 STRTABLE (10+; a 16-bit field when HEADERLEN is 10, 32-bit from 12; a
//     byte offset, 0 = none)   12 PARENT (14+)   14 NESTDEPTH (16+; 0..4)
//   16 NONLOCALS (18+)
// The words run from byte HEADERLEN to the end (a trailing part of a word is
// ignored), at most 65536 of them. The string table is strings of a 32-bit
// byte length followed by the bytes, four to a word, padded to whole words.
//
// The cache owns every SCRIPTDATA and its words; instances borrow them by
// reference count. Every loaded script stays cached until eviction (when
// unreferenced words pass 65536), a live reload or FREESCRIPTS(0) removes it.
//
// Triggers: outside the interpreter TRIGGER_SCRIPT queues the script in
// MAINFIBREGROUP, which the next INTERPRET_SCRIPTS starts in queue order, each
// on top of the one before (the one queued last runs first); inside the
// interpreter (a command triggering something) the script starts at once on
// top of the running one. Everything here runs on the main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/vector.h"
#include "gamedata/opengame.h"
#include "script/oldzvinterpreter.h"

// ---- Cached compiled scripts ----------------------------------------------------------------
struct SCRIPTDATA {
    // Negative while the record is stale (its file changed while in use): a
    // lookup for the positive id never finds it.
    int32_t ID = 0;
    uint64_t HASH = 0;  // FILE_HASH64 of the file when its words were read
    std::unique_ptr<int32_t[]> PTR;  // SIZE words; null until read
    int32_t SCRFORMAT = 0;  // below 1: 16-bit words; 1 to 3: 32-bit words
    int32_t HEADERLEN = 0;  // bytes before the words
    int32_t SIZE = 0;       // number of words
    int32_t VARS = 0;       // local slots, arguments included (0..256)
    int32_t NONLOCALS = 0;  // nonlocal variables used (for the debugger)
    int32_t ARGS = 0;       // arguments (0..VARS); 999 when the file does not say
    int32_t STRTABLE = 0;   // word index of the string table; 0 when none
    int32_t NESTDEPTH = 0;  // enclosing frames the script sees (0..4)
    int32_t PARENT = 0;     // the enclosing script of a nested script, else 0
    // The script type of the trigger that last started it as a new fibre.
    std::string TRIGGER_TYPE;
    int32_t REFCOUNT = 0;  // instances using the record
    uint32_t LASTUSE = 0;  // SCRIPTCTR when last started or finished
    int32_t CALLS_IN_STACK = 0, NUMCALLS = 0;  // profiler counters
    double LASTSTART = 0, TOTALTIME = 0, CHILDTIME = 0;
    int32_t ENTERED = 0;
    SCRIPTDATA* NEXT = nullptr;      // next record of the bucket
    SCRIPTDATA** BACKPTR = nullptr;  // the link pointing at this record
    // What CHECK_SCRIPT_TREE found wrong with the words; "" when sound.
    std::string CORRUPT;
    // The words decoded for the interpreter (COMPILE_SCRIPT_PROGRAM); null
    // while there are no sound words.
    std::unique_ptr<ScriptProgram> PROGRAM;
};

constexpr int32_t SCRIPT_BUCKETS = 512;
constexpr int32_t MAX_SCRIPT_WORDS = 65536;
// A script's bucket is its id modulo SCRIPT_BUCKETS; new records go first.
extern SCRIPTDATA* SCRIPT[SCRIPT_BUCKETS];
// The loaded-script table, for the script commands.
inline SCRIPTDATA** const SCRIPTP = SCRIPT;
extern int32_t NUMLOADEDSCR;  // records in the cache
// Words held by the cache, and the part of them held by unreferenced records.
extern int32_t TOTALSCRMEM;
extern int32_t UNUSED_SCRIPT_CACHE_MEM;
// Counts every start and finish of a script; the eviction clock.
extern uint32_t SCRIPTCTR;
// The user asked not to be told again that scripts could not be reloaded.
extern bool DONT_SHOW_AGAIN;

struct SCRIPTLISTELMT {
    SCRIPTDATA* P = nullptr;
    double SCORE = 0;
};

// Set by LOAD_ZVP: the scripts were compiled against a script library that
// numbers the control keys as scancodes ("3U " or later).
extern bool SCRIPTS_USE_CC_SCANCODES;
// GAME_UNIQUE_ID, which a live reload sets to a new random number, is the
// open game's (gamedata/opengame.h).

// The folder the compiled-scripts archive unpacks into: TMPDIR + "scripts/".
std::string compiled_scripts_folder();

// Unpacks GAME + ".zvp" (when there is one) into the emptied scripts folder,
// reads its "zv" header and sets SCRIPTS_USE_CC_SCANCODES.
void LOAD_ZVP();
// The cached record of the script (loading its words too when loaddata), or
// null after a report.
SCRIPTDATA* LOADSCRIPT(int32_t id, bool loaddata = true);
// The first of the scripts folder's n.zvz and n.zvx and WORKINGDIR's n.zvx
// that exists, opened for binary reading; 0 when none does (reported at level
// 7 when expect_exists).
int32_t LOADSCRIPT_OPEN_SCRIPT(int32_t n, bool expect_exists);
// A new record with the header fields of the open file and no words, or null
// after a report.
std::unique_ptr<SCRIPTDATA> LOADSCRIPT_READ_HEADER(int32_t fh, int32_t id);
// Reads, and checks, the words of the open file into header. False after a
// report (the words are then not kept).
bool LOADSCRIPT_READ_DATA(SCRIPTDATA& header, int32_t fh);
// The bucket is the id modulo SCRIPT_BUCKETS, from 0 up also for negative
// ids (2^32 is a multiple of SCRIPT_BUCKETS).
inline int32_t script_bucket(int32_t id) {
    return static_cast<int32_t>(static_cast<uint32_t>(id) % SCRIPT_BUCKETS);
}
inline SCRIPTDATA* SCRIPTCACHE_FIND(int32_t id) {
    for (SCRIPTDATA* rec = SCRIPT[script_bucket(id)]; rec; rec = rec->NEXT)
        if (rec->ID == id) return rec;
    return nullptr;
}
// Takes the record over and links it in at the head of its bucket.
SCRIPTDATA* SCRIPTCACHE_ADD(int32_t id, std::unique_ptr<SCRIPTDATA> record);
// An instance stops using the record; may evict unreferenced scripts (when
// their words pass UNUSED_CACHE_LIMIT, down to UNUSED_CACHE_TARGET). Inline:
// every finished instance comes here.
constexpr int32_t UNUSED_CACHE_LIMIT = 65536, UNUSED_CACHE_TARGET = 49152;
void FREESCRIPTS(int32_t mem);
inline void DEREF_SCRIPT(SCRIPTDATA* script) {
    if (--script->REFCOUNT != 0) return;
    UNUSED_SCRIPT_CACHE_MEM += script->SIZE;
    if (!SCRIPTPROFILING && UNUSED_SCRIPT_CACHE_MEM > UNUSED_CACHE_LIMIT) FREESCRIPTS(UNUSED_CACHE_TARGET);
}
// Unlinks and frees an unreferenced record; a referenced one is refused with
// a bug report.
void DELETE_SCRIPTDATA(SCRIPTDATA* script);
using ScriptScorer = double (*)(const SCRIPTDATA& script);
// Every cached record (with fibres_only, those with a TRIGGER_TYPE) in lrulist,
// lowest score first, equal scores in walk order.
void SORT_SCRIPTS(std::vector<SCRIPTLISTELMT>& lrulist, int32_t& numscripts,
                  ScriptScorer scorefunc, bool fibres_only);
double FREESCRIPTS_SCRIPT_SCORER(const SCRIPTDATA& script);
// Evicts unreferenced scripts until at most mem words of unreferenced data
// remain; mem 0 empties the cache.
void FREESCRIPTS(int32_t mem);
// Live reload: unpacks the archive again, forgets unreferenced scripts and
// marks changed ones in use as stale, then tells the user.
void RELOAD_SCRIPTS(bool force_full_message);
// The string at word offset offset of the string table of the script that
// instance slot runs; "" after a report when it lies outside the words.
std::string SCRIPT_STRING_CONSTANT(int32_t slot, int32_t offset);

// ---- Triggers and fibres ---------------------------------------------------------------------
constexpr int32_t MAX_TRIGGER_ARGS = 32;

struct SCRIPTFIBRE {
    int32_t ID = 0;                     // the script id (triggers already decoded)
    std::string SCRIPTTYPE;             // the kind of trigger
    std::string TRIGGER_LOC;            // where it happened, for the trigger log
    bool DOUBLE_TRIGGER_CHECK = false;  // refused when the script is the top instance
    std::string LOG_LINE;               // the call as the trigger log writes it
    int32_t ARGC = 0;
    int32_t ARGS[MAX_TRIGGER_ARGS] = {};
};

// The "ScriptFibre ptr" vectors: plain pointers, compared as whole values.
extern const typetable TYPE_TBL_SCRIPTFIBRE_PTR;
template <>
struct vector_type_table<SCRIPTFIBRE*> {
    static const typetable* get() { return &TYPE_TBL_SCRIPTFIBRE_PTR; }
};

// The queue of triggers waiting for the next script step. It owns its
// records. Made by SCRIPTING_INIT, before any trigger.
extern SCRIPTFIBRE** MAINFIBREGROUP;
// The record the last TRIGGER_SCRIPT filled; null after the queue emptied.
extern SCRIPTFIBRE* LAST_QUEUED_SCRIPT;
// Filled in place of a queued record by a trigger inside the interpreter
// while the trigger log is on; made on first use.
extern std::unique_ptr<SCRIPTFIBRE> DUMMY_QUEUED_SCRIPT;
// The last trigger inside the interpreter did not start its script.
extern bool TRIGGER_SCRIPT_FAILURE;

// Start-up of the interpreter, before any trigger (map mode calls it): makes
// MAINFIBREGROUP and answers error_hooks.script_running with
// INSIDEINTERPRETER. Calling it again changes nothing.
void SCRIPTING_INIT();

// id is a script id or a trigger id; fibregroup is MAINFIBREGROUP; priority
// has no effect. Up to 32 arguments follow through TRIGGER_SCRIPT_ARG.
void TRIGGER_SCRIPT(int32_t id, int32_t numargs, bool double_trigger_check,
                    const std::string& scripttype, const std::string& trigger_loc,
                    SCRIPTFIBRE**& fibregroup, int32_t priority = 0);
// Argument argno (0-based) of the script just triggered.
void TRIGGER_SCRIPT_ARG(int32_t argno, int32_t value, const std::string& argname = "");
void RUN_QUEUED_SCRIPTS();
void RUN_QUEUED_SCRIPT(SCRIPTFIBRE& fibre);
void DEQUEUE_SCRIPTS();
// 1 when an instance was pushed, 2 when there was nothing to start, 0 after a
// reported error. newcall is true for a new fibre, false for a call from a
// running script.
int32_t RUNSCRIPT(int32_t id, bool newcall, bool double_trigger_check,
                  const std::string& scripttype);
// Stops the top fibre (inside the interpreter only).
void KILLSCRIPTTHREAD();
// Stops every script and empties the queue.
void KILLALLSCRIPTS();
// Stops everything and empties the cache.
void RESETINTERPRETER();
// The wait protocol of the script commands: a command that must wait starts
// it as its last act; the wait processor stops it with the command's result.
void SCRIPT_START_WAITING(int32_t waitarg1 = 0, int32_t waitarg2 = 0);
void SCRIPT_STOP_WAITING(int32_t returnval = 0);
// The per-tick driver: runs the top fibre until it waits or ends, then the
// fibres below it, a waiting top fibre blocking the rest.
void EXECUTE_SCRIPT_FIBRES();
// The main loop's script step: RUN_QUEUED_SCRIPTS, EXECUTE_SCRIPT_FIBRES, the
// trigger log's tick, then the requests commands left in the game state.
void INTERPRET_SCRIPTS();

// ---- Seams to higher subsystems ------------------------------------------------------------
// One script command's body: runs command cmdid with its arguments in
// RETVALS(0) to RETVALS(CURCMD->ARGC - 1) and leaves its result in SCRIPTRET.
using ScriptCommandBody = void (*)(int32_t cmdid);

// The script commands, the error and stuck-script screens, the debugger, the
// trigger log, the profiler, the dialogs and map mode stand above this floor
// and install these at start-up. A null member does nothing unless noted.
struct InterpreterHooks {
    // The script commands' jump table, one indirect call per command node.
    // For command id cmdid the interpreter sets SCRIPTRET to 0, then runs
    // script_functions[cmdid](cmdid) when cmdid, compared unsigned, is below
    // script_function_count and that entry is not null, else
    // unsupported_script_command(cmdid) (null: a level-7 report
    // "Unsupported script command " + cmdid). The installer owns the table
    // and keeps it alive and unmoved while it is installed.
    const ScriptCommandBody* script_functions = nullptr;
    uint32_t script_function_count = 0;
    ScriptCommandBody unsupported_script_command = nullptr;
    // The commands whose bodies never look at the interpreter: entry cmdid of
    // script_function_pure is true when command cmdid only reads its
    // arguments and the game's state and sets SCRIPTRET, and never reports,
    // waits, runs, stops or triggers a script, nor reads an instance, a frame,
    // the evaluation stack, the saved positions or CURCMD. A compiled script
    // then calls it without first writing out where it stands (its next stop
    // writes that). Honoured only while script_function_pure_of is the table
    // in script_functions, so that a table installed in its place has no such
    // command until it says so; script_function_pure then holds
    // script_function_count entries.
    const ScriptCommandBody* script_function_pure_of = nullptr;
    const bool* script_function_pure = nullptr;
    // The wait processor, for a top instance that waits: ends the wait with
    // SCRIPT_STOP_WAITING once the waiting command's condition (its id in
    // CURVALUE) holds. Default: level 8 "illegal wait substate " + CURVALUE,
    // and the wait ends with 0.
    void (*process_wait_conditions)() = nullptr;
    // The stuck-script dialog: true when the user stopped scripts or entered
    // the debugger. Default false.
    bool (*script_interrupt)() = nullptr;
    // The debugger's break check at a call spot; mode is DEBUG_SCRIPTS.
    void (*breakpoint)(int32_t& mode, int32_t callspot) = nullptr;
    // The debugger's mode word (the game state's DEBUG_SCRIPTS); null reads 0.
    int32_t* debug_scripts = nullptr;
    // The trigger log: whether it is on (default off), its entries, its
    // per-tick line, and forgetting its unfinished line (LAST_LOGGED = -1).
    bool (*script_log_enabled)() = nullptr;
    void (*watched_script_triggered)(SCRIPTFIBRE& fibre) = nullptr;
    void (*watched_script_resumed)() = nullptr;
    void (*watched_script_finished)() = nullptr;
    void (*script_log_tick)() = nullptr;
    void (*script_log_forget_last)() = nullptr;
    // The profiler's clocks and report (called only while SCRIPTPROFILING).
    void (*start_fibre_timing)() = nullptr;
    void (*stop_fibre_timing)() = nullptr;
    void (*script_call_timing)() = nullptr;
    void (*script_return_timing)() = nullptr;
    void (*print_script_profiling)() = nullptr;
    // The two-choice dialog: the chosen index. Default 0.
    int32_t (*twochoice)(const std::string& question, const std::string& choice0,
                         const std::string& choice1, int32_t defaultchoice, int32_t escchoice,
                         const std::string& helpkey) = nullptr;
    // Map mode acts on the requests script commands left in the game state's
    // WANT record (after the scripts ran in INTERPRET_SCRIPTS).
    void (*act_on_wants)() = nullptr;
    // A live reload reloaded every script: the editor link's reload record
    // clears the compiled scripts' CHANGED flag.
    void (*zvp_reloaded)() = nullptr;
};
extern InterpreterHooks interpreter_hooks;
