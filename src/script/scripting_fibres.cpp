// Triggers, fibres and script instances: the trigger queue, starting and
// stopping instances, the wait protocol and the per-tick driver.
#include <cstdlib>
#include <cstring>

#include "foundation/debuglog.h"
#include "foundation/errors.h"
#include "gamedata/genbits.h"
#include "gamedata/general.h"
#include "gamedata/scripterr.h"
#include "gamedata/scriptnames.h"
#include "script/scripting.h"
#include "script/scripting_internal.h"

// Queues script triggers, turns them into instances and runs these once per tick. Outside the
// interpreter TRIGGER_SCRIPT appends a record, TRIGGER_SCRIPT_ARG fills it, and INTERPRET_SCRIPTS
// later starts the queue and drives the top instance; inside it, RUNSCRIPT starts the script at
// once. Instances form one stack in the parallel arrays SCRIPTINSTS and SCRAT, with NOWSCRIPT as
// the top and -1 when empty. A negative STATE marks an instance paused beneath a newer fibre,
// which is how fibres on the stack are told apart.
SCRIPTFIBRE** MAINFIBREGROUP = nullptr;
// Borrowed pointer to the record that the next arguments go to, a queue entry or the dummy. It
// owns nothing.
SCRIPTFIBRE* LAST_QUEUED_SCRIPT = nullptr;
std::unique_ptr<SCRIPTFIBRE> DUMMY_QUEUED_SCRIPT;
// Set when an immediate trigger's RUNSCRIPT did not return 1. TRIGGER_SCRIPT_ARG then stores
// nothing, because the top is still the older script and its locals would be overwritten.
bool TRIGGER_SCRIPT_FAILURE = false;

namespace {

// Compares the bytes of the pointers, not the records: 0 means the same record, while the sign
// need not follow the numeric order of addresses.
int scriptfibre_ptr_compare(const void* a, const void* b) {
    return std::memcmp(a, b, sizeof(SCRIPTFIBRE*));
}

void release_instance(int32_t slot) {
    // push_instance counts one reference per instance although two arrays hold the pointer, so it
    // is dropped once. A slot already cleared is skipped.
    if (SCRAT[slot].SCR) DEREF_SCRIPT(SCRAT[slot].SCR);
    SCRAT[slot].SCR = nullptr;
    SCRIPTINSTS[slot].SCR = nullptr;
}

void forget_last_logged() {
    if (interpreter_hooks.script_log_forget_last) interpreter_hooks.script_log_forget_last();
}

}  // namespace

const typetable TYPE_TBL_SCRIPTFIBRE_PTR = {
    sizeof(SCRIPTFIBRE*), PASS_BYVAL, nullptr, nullptr, nullptr, ANY_PTR_COPY, ANY_PTR_DELETE,
    scriptfibre_ptr_compare, nullptr, nullptr, PTR_STR, "ScriptFibre ptr",
};

void SCRIPTING_INIT() {
    if (!MAINFIBREGROUP) V_NEW(MAINFIBREGROUP, 0, 2);
    error_hooks.script_running = [] { return INSIDEINTERPRETER; };
}

// ---- The trigger queue --------------------------------------------------------------------------

void TRIGGER_SCRIPT(int32_t id, int32_t numargs, bool double_trigger_check,
                    const std::string& scripttype, const std::string& trigger_loc,
                    SCRIPTFIBRE**& fibregroup, int32_t /*priority*/) {
    if (!INSIDEINTERPRETER) {
        // The queue owns its records; DEQUEUE_SCRIPTS frees them.
        SCRIPTFIBRE* fibre = new SCRIPTFIBRE;
        v_append(fibregroup, fibre);
        LAST_QUEUED_SCRIPT = fibre;
    } else {
        const int32_t r = RUNSCRIPT(id, true, double_trigger_check, scripttype);
        TRIGGER_SCRIPT_FAILURE = r != 1;
        if (!script_log_enabled()) return;
        // The script already runs, so this record serves the log alone; it is emptied for each
        // trigger so that no old arguments remain.
        if (!DUMMY_QUEUED_SCRIPT) DUMMY_QUEUED_SCRIPT = std::make_unique<SCRIPTFIBRE>();
        *DUMMY_QUEUED_SCRIPT = SCRIPTFIBRE{};
        LAST_QUEUED_SCRIPT = DUMMY_QUEUED_SCRIPT.get();
        if (r == 1) {
            SCRIPTINSTS[NOWSCRIPT].WATCHED = true;
            SCRAT[NOWSCRIPT].STATE = sttriggered;
        }
    }
    SCRIPTFIBRE& f = *LAST_QUEUED_SCRIPT;
    f.ID = DECODETRIGGER(id);
    f.SCRIPTTYPE = scripttype;
    // The bracket stays open for TRIGGER_SCRIPT_ARG to append to: x=3 and then an unnamed 7 give
    // "name(x=3, 7". WATCHED_SCRIPT_TRIGGERED writes the closing one.
    f.LOG_LINE = SCRIPTNAME(f.ID) + "(";
    f.TRIGGER_LOC = trigger_loc;
    f.DOUBLE_TRIGGER_CHECK = double_trigger_check;
    f.ARGC = numargs;
    if (numargs > MAX_TRIGGER_ARGS) {
        showbug("trigger_script: too many args: " + std::to_string(numargs));
        // Only 32 argument slots exist.
        f.ARGC = MAX_TRIGGER_ARGS;
    }
}

void TRIGGER_SCRIPT_ARG(int32_t argno, int32_t value, const std::string& argname) {
    const bool logging = script_log_enabled();
    if (INSIDEINTERPRETER) {
        if (!TRIGGER_SCRIPT_FAILURE) SETSCRIPTARG(argno, value);
        // With logging off TRIGGER_SCRIPT returned before renewing LAST_QUEUED_SCRIPT, so there is
        // no record of this trigger to fill.
        if (!logging) return;
    }
    SCRIPTFIBRE* f = LAST_QUEUED_SCRIPT;
    if (!f) {
        debugc(errShowBug, "TRIGGER_SCRIPT_ARG: no script was triggered (arg num " +
                               std::to_string(argno) + ")");
        return;
    }
    if (argno >= 0 && argno < f->ARGC && argno < MAX_TRIGGER_ARGS) {
        f->ARGS[argno] = value;
        if (logging) {
            if (argno != 0) f->LOG_LINE += ", ";
            if (!argname.empty()) f->LOG_LINE += argname + "=";
            f->LOG_LINE += std::to_string(value);
        }
    } else {
        debugc(errShowBug, "TRIGGER_SCRIPT_ARG: " + f->SCRIPTTYPE +
                               " triggering is broken: bad arg num " + std::to_string(argno));
    }
}

void RUN_QUEUED_SCRIPT(SCRIPTFIBRE& fibre) {
    const int32_t r = RUNSCRIPT(fibre.ID, true, fibre.DOUBLE_TRIGGER_CHECK, fibre.SCRIPTTYPE);
    if (r != 1) return;
    // Arguments can be stored only now, since preparing the instance sets its locals to 0.
    for (int32_t i = 0; i < fibre.ARGC; i++) SETSCRIPTARG(i, fibre.ARGS[i]);
    if (script_log_enabled() && interpreter_hooks.watched_script_triggered)
        interpreter_hooks.watched_script_triggered(fibre);
}

// Each start is pushed above the one before, so the script queued last runs first: of two entries
// the second becomes the top and the first waits with its STATE negated.
void RUN_QUEUED_SCRIPTS() {
    const int32_t count = array_length(MAINFIBREGROUP);
    for (int32_t i = 0; i < count; i++) RUN_QUEUED_SCRIPT(*MAINFIBREGROUP[i]);
    DEQUEUE_SCRIPTS();
}

void DEQUEUE_SCRIPTS() {
    // Cleared before the records go, as it may point at one of them; a late TRIGGER_SCRIPT_ARG
    // then reports that no script was triggered.
    LAST_QUEUED_SCRIPT = nullptr;
    if (!MAINFIBREGROUP) return;
    const int32_t count = array_length(MAINFIBREGROUP);
    for (int32_t i = 0; i < count; i++) delete MAINFIBREGROUP[i];
    v_resize(MAINFIBREGROUP, 0);
}

// ---- Instances ----------------------------------------------------------------------------------

int32_t RUNSCRIPT(int32_t id, bool newcall, bool double_trigger_check,
                  const std::string& scripttype) {
    // Returns 1 for a started instance, 0 for a reported error and 2 when there is nothing to run,
    // which means number 0 or a refused double trigger.
    const int32_t n = id < TRIGGER_BASE ? id : DECODETRIGGER(id);
    if (n == 0) return 2;
    if (!newcall && !INSIDEINTERPRETER) showbug("runscript: newcall=NO outside interpreter");
    const int32_t index = NOWSCRIPT + 1;
    if (index >= MAX_SCRIPT_INSTANCES) {
        SCRIPTERR("Can't load " + scripttype + " script " + SCRIPTNAME(n) + ", too many scripts running", 6);
        return 0;
    }
    // Looks at the top instance alone; the same script further down the stack does not prevent a
    // start.
    if (index > 0 && double_trigger_check && SCRIPTINSTS[NOWSCRIPT].ID == n &&
        PREFBIT(prefPermitDoubleTriggering) == NO)
        return 2;
    // Must come before prepare_instance, which moves CURCMD to the new script's first node.
    if (NOWSCRIPT >= 0 && CURCMD) save_current_node(SCRIPTINSTS[NOWSCRIPT], *CURCMD);

    // A cached script with its words is what LOADSCRIPT would give.
    SCRIPTDATA* script = n > 0 ? SCRIPTCACHE_FIND(n) : nullptr;
    if (!script || !script->PTR) script = LOADSCRIPT(n, true);
    SCRIPTINST& inst = SCRIPTINSTS[index];
    inst.SCR = script;
    if (!script) {
        SCRIPTERR("Failed to load " + scripttype + " script " + std::to_string(n) + " " + SCRIPTNAME(n), 7);
        return 0;
    }
    if (SCRIPTPROFILING) script->NUMCALLS++;
    if (newcall) script->TRIGGER_TYPE = scripttype;
    open_instance(inst, *script, n);
    // On failure, such as a frame reaching past HEAP_LAST, push_instance has not run. NOWSCRIPT
    // and the reference count are unchanged, so clearing the slot's two pointers is enough and no
    // DEREF_SCRIPT is due.
    if (const char* err = prepare_instance(index, script)) {
        inst.SCR = nullptr;
        SCRAT[index].SCR = nullptr;
        SCRIPTERR("failed to load " + scripttype + " script " + std::to_string(n) + " " +
                      SCRIPTNAME(n) + ", " + err,
                  7);
        return 0;
    }
    if (newcall && index > 0) {
        profiler_stop_fibre_timing();
        // Negating pauses the interrupted script without losing its state. A plain call (newcall
        // false) leaves the caller positive, so both belong to one fibre.
        SCRAT[index - 1].STATE = -SCRAT[index - 1].STATE;
    }
    push_instance(*script, index);
    if (SCRIPTPROFILING) {
        if (newcall)
            profiler_start_fibre_timing();
        else if (interpreter_hooks.script_call_timing)
            interpreter_hooks.script_call_timing();
    }
    return 1;
}

void KILLSCRIPTTHREAD() {
    if (!INSIDEINTERPRETER || NOWSCRIPT < 0) {
        debugc(errShowBug, "KILLSCRIPTTHREAD: Inappropriate call");
        return;
    }
    DEBUGINFO("Killing script fibre; last script = " + SCRIPTNAME(SCRIPTINSTS[NOWSCRIPT].ID));
    SCRAT[NOWSCRIPT].STATE = stdone;
    // Pops down to the fibre's first instance. With the top at slot 3 and slot 1 negative, slot 3
    // is released and the loop stops at slot 2, because slot 1 belongs to the fibre below.
    while (NOWSCRIPT >= 1 && SCRAT[NOWSCRIPT - 1].STATE >= 0) {
        // The profiler settles each removed instance as a return.
        if (SCRIPTPROFILING && interpreter_hooks.script_return_timing) interpreter_hooks.script_return_timing();
        release_instance(NOWSCRIPT);
        NOWSCRIPT--;
    }
    forget_last_logged();
    // The fibre's first instance is left for FUNCTIONDONE, which resumes the fibre below.
    KILLTOPSCRIPT();
}

void KILLALLSCRIPTS() {
    profiler_stop_fibre_timing();
    // release_instance leaves STATE alone, so stexit can still be read from the slot after the
    // stack is emptied.
    if (NOWSCRIPT >= 0) SCRAT[NOWSCRIPT].STATE = stexit;
    for (int32_t i = NOWSCRIPT; i >= 0; i--) release_instance(i);
    NOWSCRIPT = -1;
    forget_last_logged();
    SETSTACKPOSITION(SCRST, 0);
    DEQUEUE_SCRIPTS();
}

void RESETINTERPRETER() {
    // Running instances hold references, so they are released before FREESCRIPTS. The profile is
    // printed in between, while the scripts and their NUMCALLS still exist.
    KILLALLSCRIPTS();
    if (NUMLOADEDSCR > 0) {
        if (SCRIPTPROFILING && interpreter_hooks.print_script_profiling)
            interpreter_hooks.print_script_profiling();
        FREESCRIPTS(0);
    }
}

// ---- Waiting ------------------------------------------------------------------------------------

void SCRIPT_START_WAITING(int32_t waitarg1, int32_t waitarg2) {
    if (!INSIDEINTERPRETER) SCRIPTERR("script_start_waiting called outside interpreter", 8);
    if (NOWSCRIPT < 0) return;
    if (SCRAT[NOWSCRIPT].STATE != streturn)
        SCRIPTERR("script_start_waiting called outside of command handler", 8);
    SCRIPTINST& inst = SCRIPTINSTS[NOWSCRIPT];
    inst.WAITING = WAITINGONCMD;
    inst.WAITARG = waitarg1;
    inst.WAITARG2 = waitarg2;
    // A wait begins in streturn, inside a command handler, and moves to stwait;
    // SCRIPT_STOP_WAITING reverses this and supplies the command's result in SCRIPTRET.
    SCRAT[NOWSCRIPT].STATE = stwait;
}

void SCRIPT_STOP_WAITING(int32_t returnval) {
    if (NOWSCRIPT < 0) {
        SCRIPTERR("script_stop_waiting: script isn't waiting", 8);
        return;
    }
    SCRIPTINST& inst = SCRIPTINSTS[NOWSCRIPT];
    OLDSCRIPTSTATE& s = SCRAT[NOWSCRIPT];
    switch (inst.WAITING) {
        case WAITINGONNOTHING:
            SCRIPTERR("script_stop_waiting: script isn't waiting", 8);
            break;
        case WAITINGONTICK:
            // A tick wait has no command expecting a result, so STATE and SCRIPTRET stay
            // untouched.
            if (returnval != 0) SCRIPTERR("script_stop_waiting: can't set a return value", 8);
            break;
        case WAITINGONCMD:
            if (s.STATE == stwait) {
                s.STATE = streturn;
                SCRIPTRET = returnval;
            } else {
                SCRIPTERR("script_stop_waiting: unexpected scrat().state = " + std::to_string(s.STATE), 8);
            }
            break;
    }
    inst.WAITING = WAITINGONNOTHING;
}

// ---- The per-tick driver ------------------------------------------------------------------------

void EXECUTE_SCRIPT_FIBRES() {
    while (NOWSCRIPT >= 0) {
        if (SCRIPTINSTS[NOWSCRIPT].WAITING != WAITINGONNOTHING) {
            if (interpreter_hooks.process_wait_conditions) {
                interpreter_hooks.process_wait_conditions();
            } else {
                SCRIPTERR("illegal wait substate " + std::to_string(SCRIPTINSTS[NOWSCRIPT].CURVALUE), 8);
                SCRIPT_STOP_WAITING(0);
            }
            // NOWSCRIPT is tested again before it serves as an index. A top that still waits ends
            // the tick for the fibres below it too.
            if (NOWSCRIPT < 0 || SCRIPTINSTS[NOWSCRIPT].WAITING != WAITINGONNOTHING) break;
        }
        // Up only around SCRIPTINTERPRETER, so triggers fired by commands start at once while
        // those fired elsewhere in the tick are queued.
        INSIDEINTERPRETER = true;
        WANTIMMEDIATE = 0;
        SCRIPTINTERPRETER();
        INSIDEINTERPRETER = false;
        // Any value but 0 repeats the loop within this tick. The value -2 becomes -1 (go on) or 0
        // (stop until the next tick) according to the preference bit.
        if (WANTIMMEDIATE == -2) WANTIMMEDIATE = PREFBIT(prefScriptWaitSkipBug) != NO ? -1 : 0;
        if (WANTIMMEDIATE == 0) break;
    }
}

void INTERPRET_SCRIPTS() {
    // The queue goes first so that triggers collected since the last tick run in this one; the log
    // tick follows the scripts to show the waits they ended in.
    RUN_QUEUED_SCRIPTS();
    EXECUTE_SCRIPT_FIBRES();
    if (interpreter_hooks.script_log_tick) interpreter_hooks.script_log_tick();
    if (interpreter_hooks.act_on_wants) interpreter_hooks.act_on_wants();
}
