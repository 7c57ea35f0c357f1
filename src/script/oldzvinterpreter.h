// The interpreter core: runs a compiled script's statement tree one node at a
// time. It is a tree walker with an explicit state machine, never native
// recursion: each running instance has a slot of SCRAT (and the parallel
// SCRIPTINSTS), its locals live in the shared HEAP, and the values of partly
// evaluated nodes and the saved positions of their parents live on the shared
// evaluation stack SCRST. Scripts calling scripts push instances; triggered
// scripts (fibres, scripting.h) are pushed the same way and suspend the
// instance below them by negating its state.
//
// Script words come from files and are untrusted. LOADSCRIPT_READ_DATA runs
// CHECK_SCRIPT_TREE over them once; a script that fails it is reported and
// stopped when an instance of it starts, so the loop below never meets a node,
// argument or slot outside its words, its frame or HEAP, and never pops more
// than a node pushed. What only the running instance can know (a variable id
// computed at run time, the size of an enclosing frame) is checked where it is
// used. Everything here runs on the main thread.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/array.h"

struct SCRIPTDATA;

// ---- Statement nodes ----------------------------------------------------------------------
// A node inside a script's words: KIND, VALUE, ARGC, then ARGC word indices,
// each the node of one argument. Nodes are only ever addressed inside a
// script's words (the pointer is into that array), so the argument indices
// that follow the three fields are the array's next elements.
struct SCRIPTCOMMAND {
    int32_t KIND;
    int32_t VALUE;
    int32_t ARGC;
    int32_t ARGS(int32_t i) const { return (&ARGC)[1 + i]; }
};

// Node kinds (KIND).
enum ScriptNodeKind : int32_t {
    tynumber = 1,    // VALUE is the number
    tyflow = 2,      // VALUE is a flow id (below)
    tyglobal = 3,    // VALUE is a global id 0..MAX_GLOBAL
    tylocal = 4,     // VALUE is a slot of the instance's own frame
    tymath = 5,      // VALUE is a math operation (SCRIPTMATH)
    tyfunct = 6,     // VALUE is a built-in command id
    tyscript = 7,    // VALUE is a script id or trigger id
    tynonlocal = 8,  // VALUE is depth * 256 + slot of an enclosing script's frame
};

// Flow ids (VALUE of a tyflow node) and their arguments.
enum ScriptFlowId : int32_t {
    flowdo = 0,           // any number of statements
    flowreturn = 3,       // the return value
    flowif = 4,           // condition, then-block, else-block
    flowthen = 5,         // any number of statements
    flowelse = 6,         // any number of statements
    flowfor = 7,          // counter variable id, start, end, step, body
    flowwhile = 10,       // condition, body
    flowbreak = 11,       // number of "do" levels to leave
    flowcontinue = 12,    // number of "do" levels to leave
    flowexit = 13,        // none
    flowexitreturn = 14,  // the return value
    flowswitch = 15,      // value, then case values each followed by its block; optional else-block
};

// Instance states (OLDSCRIPTSTATE::STATE). A negative state is a suspended
// instance, the top of a fibre below a newer one; its absolute value is the
// state it resumes with.
enum ScriptState : int32_t {
    stnone = 0,
    stwait = 1,       // waiting inside a command
    ststart = 2,      // about to start at the root node
    streturn = 3,     // the current node's value is in SCRIPTRET; back to its parent
    stnext = 4,       // decide what the current node does next
    stdoarg = 5,      // evaluate the current node's next argument
    stdone = 6,       // the script has finished
    sttriggered = 7,  // started as a fibre while the trigger log is on
    sterror = 8,      // a fatal script error: stop all scripts
    stexit = 9,       // stop interpreting (all scripts were stopped)
};

// ---- Instances ----------------------------------------------------------------------------
// Where the frame of one nesting depth begins in HEAP. SIZE is our own: the
// frame's length in words (the VARS of the script it belongs to), 0 for a
// depth the script does not see.
struct OLDSCRIPTFRAME {
    int32_t HEAP = 0;
    int32_t SIZE = 0;
};

constexpr int32_t MAX_NESTDEPTH = 4;

struct OLDSCRIPTSTATE {
    SCRIPTDATA* SCR = nullptr;  // borrowed from the cache by reference count
    int32_t* SCRDATA = nullptr;  // SCR's words
    // Depth 0 is the instance's own locals, depth d the frame of the script
    // enclosing it d levels out.
    OLDSCRIPTFRAME FRAMES[MAX_NESTDEPTH + 1];
    int32_t HEAPEND = 0;     // first HEAP index after the own frame
    int32_t STACKBASE = -1;  // SCRST entries below the instance; -1 until it started
    int32_t STATE = stnone;
    int32_t PTR = 0;  // word index of the current node
    int32_t RET = 0;  // the return value
    int32_t CURARGN = 0;  // the current node's next argument
    int32_t DEPTH = 0;    // nesting of the current node below the root
    int32_t ID = 0;       // the script id (positive)
};

enum WAITTYPEENUM : int32_t {
    WAITINGONNOTHING = 0,
    WAITINGONCMD = 1,   // waiting inside a command
    WAITINGONTICK = 2,  // nothing in the interpreter sets it
};

struct SCRIPTINST {
    SCRIPTDATA* SCR = nullptr;
    WAITTYPEENUM WAITING = WAITINGONNOTHING;
    int32_t WAITARG = 0, WAITARG2 = 0;  // the waiting command's arguments
    bool WATCHED = false;               // the trigger log follows it
    bool STARTED = false;               // the interpreter has run it
    int32_t ID = 0;
    // The current node's kind, value and argument count, saved when the
    // instance stops to wait or another script is pushed on top; -1 at start.
    int32_t CURKIND = -1, CURVALUE = -1, CURARGC = -1;
};

// ---- Globals ------------------------------------------------------------------------------
// Slots 0..128; at most 128 instances (0..127) exist at once.
constexpr int32_t SCRAT_SLOTS = 129;
constexpr int32_t MAX_SCRIPT_INSTANCES = 128;
extern OLDSCRIPTSTATE SCRAT[SCRAT_SLOTS];
extern SCRIPTINST SCRIPTINSTS[SCRAT_SLOTS];
// The top instance; -1 when none runs.
extern int32_t NOWSCRIPT;

// The locals of every instance: slot 0's frame starts at 0, each later one at
// the previous slot's HEAPEND. No frame reaches past HEAP_LAST.
constexpr int32_t HEAP_LAST = 8192;
extern int32_t HEAP[HEAP_LAST + 1];

// The evaluation stack: the evaluated arguments of every node under
// evaluation and, per nested node, its parent's saved PTR and CURARGN.
extern STACK SCRST;

// The arguments of the command or math operation being run, argument 0 first.
constexpr int32_t MAX_COMMAND_ARGS = 32;
extern int32_t RETVALS[MAX_COMMAND_ARGS];
// The value of the last node or command.
extern int32_t SCRIPTRET;

// The script globals, ids 0..MAX_GLOBAL: play state that map mode keeps for
// the whole play-through.
constexpr int32_t MAX_GLOBAL = 50000;
extern int32_t GLOBAL[MAX_GLOBAL + 1];

// The start of each interpreter array, for the script commands. The arrays
// never move, so these are the arrays themselves.
inline int32_t* const GLOBALP = GLOBAL;
inline int32_t* const HEAPP = HEAP;
inline OLDSCRIPTSTATE* const SCRATP = SCRAT;
inline int32_t* const RETVALSP = RETVALS;

// The node the top instance executes (inside its script's words).
extern SCRIPTCOMMAND* CURCMD;
// True while the interpreter runs, and so while a script command runs.
extern bool INSIDEINTERPRETER;
// Set when a fibre finishes and the one below resumes: -1 when the resumed
// one waits, -2 when it does not; read by EXECUTE_SCRIPT_FIBRES.
extern int32_t WANTIMMEDIATE;
// The stuck-script check (INTERPRETER_OCCASIONAL_CHECKS); times in seconds of
// allmodex_clock.
extern double NEXT_INTERPRETER_CHECK_TIME;
extern bool INTERRUPTION_GRACE_PERIOD;
extern int32_t CALLS_SINCE_CHECK;
// The profiler is on.
extern bool SCRIPTPROFILING;

// ---- Operations ---------------------------------------------------------------------------
// Runs the top instance until it waits, the instances run out, or an error
// stops everything. Called by EXECUTE_SCRIPT_FIBRES with INSIDEINTERPRETER set.
void SCRIPTINTERPRETER();
void SCRIPTINTERPRETER_LOOP();
// Prepares slot index to run script; "" on success, else the reason (the
// caller reports it).
std::string OLDSCRIPTSTATE_INIT(int32_t index, SCRIPTDATA* script);
// Stores argument arg of the top instance when it lies below both the
// script's ARGS and its VARS; other arguments are dropped.
void SETSCRIPTARG(int32_t arg, int32_t value);
// The id of the instance depth levels below scriptslot in the same fibre
// (depth 0: the slot's own), or 0 when the chain is shorter or meets a
// suspended instance first.
int32_t ANCESTOR_SCRIPT_ID(int32_t scriptslot, int32_t depth);
// By variable id: 0..MAX_GLOBAL a global, a negative id n slot (-n - 1) mod 256
// of the frame (-n - 1) div 256 levels out of the top instance. A global id
// above MAX_GLOBAL is reported at level 5 (reads give 0); a local or nonlocal
// outside the instance's frames is corrupt data (level 7, the instance stops).
int32_t READSCRIPTVAR(int32_t id);
void WRITESCRIPTVAR(int32_t id, int32_t newval);
// Ends the top instance: stack back to its STACKBASE, state stdone.
void KILLTOPSCRIPT();
// Pops the finished top instance: 1 when none is left, 2 when a suspended
// fibre resumed, 0 when the caller takes the result.
int32_t FUNCTIONDONE();
// Once per loop round of "while", "for" and "continue": every 250 rounds it
// reads the clock and, past the next check time, looks for an interrupting key
// press. True when the stuck-script dialog stopped scripts.
bool INTERPRETER_OCCASIONAL_CHECKS();
// Applies CURCMD's math operation to RETVALS; the result in SCRIPTRET (left
// as it was after a reported error).
void SCRIPTMATH();
// The math operation itself, by id.
void SCRIPTMATH_OP(int32_t op);

// The tree check of a script's words: "" when every node reachable from the
// root lies inside the words with its arguments, the nodes form a tree (no
// node contains itself, and only numbers and variables are shared), own slots
// lie below VARS and nonlocal depths up to NESTDEPTH, and every flow node
// that pops a fixed number of values has the arguments that push them; else
// what is wrong, for "script data corrupt: " + it.
std::string CHECK_SCRIPT_TREE(const SCRIPTDATA& script);

// ---- Programs ---------------------------------------------------------------------------------
// A script's words decoded once, when they are loaded, into a flat program
// that the loop runs in place of walking the nodes (oldzvinterpreter_program.cpp
// has the rules). A program does to the evaluation stack, the variables,
// RETVALS, SCRIPTRET and RET exactly what the node walk does, decided
// beforehand: where the walk would look at a node's kind, count or next
// argument, the program already knows, and within one instance every
// stack position is fixed, so values go straight to their entries.
//
// Wherever something outside the loop's own steps may look (a command, a
// script call, a report, the stuck-script check, a node the program leaves
// to the walk), it stops at a point: the walk's registers there. The entries
// the walk would hold and the program kept back (the saved positions of
// nodes that cannot hand over) are written first, so that the debugger,
// the error screen and the walk find the state the walk itself would have
// left. The walk hands back at any place the program has an entry for. The
// program runs only while the debugger asks for no break spot.
struct ProgramPoint {
    int32_t state = stnone;
    int32_t ptr = 0, argn = 0, depth = 0;
    int32_t sp = 0;  // evaluation-stack entries above the instance's STACKBASE
    // The node's parent and its argument number there (for a math node that
    // hands its value to the walk).
    int32_t parent = 0, parent_argn = 0;
    // The walk's SCRIPTRET is still the 0 of a descent here, which the
    // program skipped.
    bool ret_zero = false;
    // Kept-back saved positions to write first: triples (entry, PTR, CURARGN)
    // from first_pair on in the program's pairs.
    int32_t first_pair = 0, pairs = 0;
};

struct ScriptProgram {
    std::vector<int32_t> code;
    std::vector<ProgramPoint> points;
    std::vector<int32_t> pairs;
    // Per word of the script: where the program takes over after the node
    // starting there (a command or a script call) has returned its value; -1.
    std::vector<int32_t> return_at;
    // Where the program takes over from the walk in state stdoarg or stnext
    // at node PTR with CURARGN: (entry_key, position), sorted by key.
    std::vector<std::pair<uint64_t, int32_t>> entries;
    // Evaluation-stack entries the instance may use above its STACKBASE,
    // and the room reserved once when it starts (at least the root's).
    int32_t stack_need = 0;
    int32_t start_room = 0;

    static uint64_t entry_key(int32_t state, int32_t ptr, int32_t argn) {
        return (uint64_t(uint32_t(state)) << 56) ^ (uint64_t(uint32_t(ptr)) << 28) ^ uint32_t(argn);
    }
    // The program position for the walk's state, or -1.
    int32_t entry(int32_t state, int32_t ptr, int32_t argn) const {
        if (state == streturn) return ptr >= 0 && size_t(ptr) < return_at.size() ? return_at[size_t(ptr)] : -1;
        const uint64_t key = entry_key(state, ptr, argn);
        const auto it = std::lower_bound(entries.begin(), entries.end(), std::pair<uint64_t, int32_t>{key, INT32_MIN});
        return it != entries.end() && it->first == key ? it->second : -1;
    }
};

// The program of a script that passed CHECK_SCRIPT_TREE.
std::unique_ptr<ScriptProgram> COMPILE_SCRIPT_PROGRAM(const SCRIPTDATA& script);
