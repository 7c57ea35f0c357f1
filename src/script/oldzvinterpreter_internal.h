// The program format that the interpreter's compiler (oldzvinterpreter_program.cpp)
// writes and its loop (oldzvinterpreter.cpp) runs, and nothing else needs.
//
// A program is a sequence of operations, each its code followed by its
// operands. "off" is the evaluation-stack entry (above STACKBASE) where a
// node's parent's saved position goes and, once it has finished, its value;
// its arguments' values follow from off + 2. A leaf operand is a kind
// (leafNumber, leafLocal, leafGlobal) and a value. "point" indexes the
// program's points; "pc" operands are program positions.
#pragma once

#include <cstdint>

#include "script/scripting.h"

namespace program {

enum LeafKind : int32_t { leafNumber, leafLocal, leafGlobal };

// The comparisons of two leaves as the condition of "if" or "while", in the
// order of their math operations (10 to 15). Operands: off op leaf leaf
// ends pc: a condition of 0 goes to pc, ending the node with 0 when ends.
#define QEL_PROGRAM_TESTS(X)                                                           \
    X(TestEqual, a == b) X(TestNotEqual, a != b) X(TestLess, a < b) X(TestGreater, a > b) \
    X(TestLessEqual, a <= b) X(TestGreaterEqual, a >= b)

// Operations and their operands.
#define QEL_PROGRAM_OPS(X)                                                                      \
    X(PushNumber)    /* off value: the entry takes the value */                                 \
    X(PushLocal)     /* off slot */                                                             \
    X(PushGlobal)    /* off id (0..MAX_GLOBAL) */                                               \
    X(PushNonlocal)  /* off depth*256+slot point: outside its frame, to the walk at point */    \
    X(Enter)         /* off ptr argn: a descent's saved position; SCRIPTRET 0 */                \
    X(Enters)        /* n, then n times off ptr argn: descents in turn */                       \
    X(HandOver)      /* point: the walk goes on from there */                                   \
    X(EndOnZero)     /* off pc: a first value of 0 ends the node ("&&", "while") with 0 */      \
    X(EndOnNonzero)  /* off pc: another first value ends "||" with 1; both go to pc */          \
    X(BlockEnd)      /* off: a flow node's value 0 */                                           \
    X(BlockEnds)     /* n, then n times off: flow nodes finishing in turn with 0 */             \
    X(RootEnd)       /* point: the root has finished */                                         \
    X(IfTest)        /* off pc: a false condition goes to pc */                                 \
    X(IfElse)        /* off: 0 in place of the then-block's value */                            \
    X(IfThenEnd)     /* off pc: the then-block has run; the value 0, go to pc */                \
    X(WhileRound)    /* off point pc: a round's stuck-script check, back to pc */               \
    X(ForInit)       /* off kind value: the counter (a global or own local) takes the start */  \
    X(ForTest)       /* off kind value pc: past the end, the loop ends with 0, go to pc */      \
    X(ForStep)       /* off kind value point pc pc2: the check, the step, the test: the body at */ \
                     /* pc, or past the end the loop ends with 0 and goes to pc2 */                \
    X(ForStepBlock)  /* the operands of ForStep: the body's "do" finishing (BlockEnd at off + 6), */ \
                     /* then ForStep. A plain ForStep of the same operands follows it, where the */ \
                     /* walk hands back after the body. */                                     \
    X(TestEqual) X(TestNotEqual) X(TestLess) X(TestGreater) X(TestLessEqual) X(TestGreaterEqual)  \
    X(TestEqualLN) X(TestNotEqualLN) X(TestLessLN) X(TestGreaterLN) X(TestLessEqualLN)         \
    X(TestGreaterEqualLN)  /* the same of a local and a number */                              \
    X(VarLeaf)       /* off op kind value leaf id: setvar, inc or dec of a variable with a known */ \
                     /* place (a global or own local) by a leaf; id is the variable id */         \
    X(VarStack)      /* off op kind value 0 0 id: the same by the value at off + 3 */              \
    X(Return)        /* off zero: RET takes the argument's value; zero: the value is 0 */      \
    X(ReturnLeaf)    /* off kind value: the same for a leaf argument */                         \
    X(ReturnEnd)     /* Return, then the RootEnd that follows */                               \
    X(ReturnLeafEnd) /* ReturnLeaf, then the RootEnd that follows */                           \
    X(ExitReturn)    /* off point: RET, then the instance has finished */                       \
    X(Exit)          /* point: the instance has finished */                                     \
    X(Command0) X(Command1) X(Command2) X(Command3) X(Command4) /* and: */                      \
    X(CommandN)      /* off id point state ptr argc depth n, then n times entry ptr argn: the */ \
                     /* arguments to RETVALS, the point's registers and kept-back saved */      \
                     /* positions written, the command's body, its value to off; the RetPush */ \
                     /* that follows is skipped. CommandK has K saved positions, N more. */     \
    X(CommandPure)   /* the operands of CommandN: a command that never looks at the */          \
                     /* interpreter (script_function_pure), called without the writes */       \
    X(Call)          /* off id argc point: a script call */                                     \
    X(RetPush)       /* off: a command's or a call's value (SCRIPTRET) */                       \
    X(MathOther)     /* off point leaf leaf op form: an operation id outside 0..MATH_OPS-1 */

// Math operations 0..MATH_OPS-1 in seven forms, by where their arguments are.
// Operands of every form: off point leaf0 leaf1 (unused leaves are 0 0).
constexpr int32_t MATH_OPS = 26;
enum MathForm : int32_t {
    formLeaves,     // two leaves, read when the operation runs
    formStackLeaf,  // the first argument's value at off + 2, a leaf second
    formStacks,     // both values at off + 2 and off + 3
    formLeaf,       // one leaf argument
    formStack,      // one argument's value at off + 2
    formLocalNumber,  // two leaves, a local and a number (the commonest pair)
    // A leaf first, read when the operation runs, the second argument's value
    // at off + 3: the second is evaluated first, and can neither stop nor
    // write a variable (pure_math).
    formLeafStack,
    MATH_FORMS,
};
constexpr bool two_arguments(int32_t form) {
    return form <= formStacks || form == formLocalNumber || form == formLeafStack;
}
constexpr bool first_is_leaf(int32_t form) {
    return form == formLeaves || form == formLeaf || form == formLocalNumber || form == formLeafStack;
}
constexpr bool second_on_stack(int32_t form) {
    return form == formStacks || form == formLeafStack;
}

enum Op : int32_t {
#define QEL_PROGRAM_OP_CODE(name) op##name,
    QEL_PROGRAM_OPS(QEL_PROGRAM_OP_CODE)
#undef QEL_PROGRAM_OP_CODE
    opMath,  // + form * MATH_OPS + operation id
    // A math operation whose value a setvar of a known place (a global or
    // own local) takes at once: the operands of opMath, then setoff kind
    // value id: the setvar's entry, the variable's place and its id.
    opMathSet = opMath + MATH_FORMS * MATH_OPS,
};
constexpr int32_t OP_COUNT = opMathSet + MATH_FORMS * MATH_OPS;
constexpr int32_t MATH_LENGTH = 7;
constexpr int32_t MATH_SET_LENGTH = 11;

// The math operations that never report, whatever their arguments: an
// expression of them over leaves cannot stop.
constexpr bool never_fails(int32_t op) {
    return (op >= 4 && op <= 15) || op == 19 || (op >= 22 && op <= 24);
}
// Room an instance's start makes on the evaluation stack besides the root's
// arguments, when there is no program to say.
constexpr int32_t RESERVE_ROOT = 5;
constexpr int32_t MATH_OTHER_LENGTH = 9;

// Whether command id is one the installed table says never looks at the
// interpreter (interpreter_hooks.script_function_pure).
inline bool pure_command(int32_t id) {
    const InterpreterHooks& h = interpreter_hooks;
    const uint32_t at = static_cast<uint32_t>(id);
    return h.script_function_pure && h.script_function_pure_of == h.script_functions &&
           at < h.script_function_count && h.script_function_pure[at] && h.script_functions[at];
}

}  // namespace program
