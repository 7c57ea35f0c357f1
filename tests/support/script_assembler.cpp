#include "support/script_assembler.h"

#include <utility>

namespace qeltest {

namespace {

// Node kinds, flow ids and math operations of the format.
enum : int32_t { kNumber = 1, kFlow = 2, kGlobal = 3, kLocal = 4, kMath = 5, kCommand = 6, kCall = 7, kNonlocal = 8 };
enum : int32_t {
    fDo = 0, fReturn = 3, fIf = 4, fThen = 5, fElse = 6, fFor = 7, fWhile = 10,
    fBreak = 11, fContinue = 12, fExit = 13, fExitReturn = 14, fSwitch = 15,
};
enum : int32_t {
    mMod = 2, mDivide = 3, mMultiply = 4, mSubtract = 5, mAdd = 6, mEqual = 10, mLess = 12,
    mSetvar = 16, mInc = 17,
};

int32_t emit(const ScriptNode& n, std::vector<int32_t>& words) {
    const int32_t at = static_cast<int32_t>(words.size());
    words.push_back(n.kind);
    words.push_back(n.value);
    words.push_back(static_cast<int32_t>(n.args.size()));
    const size_t first_arg = words.size();
    words.resize(words.size() + n.args.size());
    for (size_t i = 0; i < n.args.size(); i++) {
        const int32_t child = emit(n.args[i], words);
        words[first_arg + i] = child;
    }
    return at;
}

int32_t string_words(const std::string& s) {
    return 1 + static_cast<int32_t>((s.size() + 3) / 4);
}

void put16(std::vector<uint8_t>& out, size_t at, int32_t v) {
    out[at] = static_cast<uint8_t>(v);
    out[at + 1] = static_cast<uint8_t>(v >> 8);
}
void put32(std::vector<uint8_t>& out, size_t at, int64_t v) {
    for (int i = 0; i < 4; i++) out[at + size_t(i)] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

ScriptNode node(int32_t kind, int32_t value, std::vector<ScriptNode> args) {
    return ScriptNode{kind, value, std::move(args)};
}
ScriptNode num(int32_t value) { return node(kNumber, value); }
ScriptNode global(int32_t id) { return node(kGlobal, id); }
ScriptNode local(int32_t slot) { return node(kLocal, slot); }
ScriptNode nonlocal(int32_t depth, int32_t slot) { return node(kNonlocal, depth * 256 + slot); }
ScriptNode flow(int32_t id, std::vector<ScriptNode> args) { return node(kFlow, id, std::move(args)); }
ScriptNode math(int32_t op, std::vector<ScriptNode> args) { return node(kMath, op, std::move(args)); }
ScriptNode cmd(int32_t id, std::vector<ScriptNode> args) { return node(kCommand, id, std::move(args)); }
ScriptNode call(int32_t id, std::vector<ScriptNode> args) { return node(kCall, id, std::move(args)); }

ScriptNode do_(std::vector<ScriptNode> statements) { return flow(fDo, std::move(statements)); }
ScriptNode return_(ScriptNode value) { return flow(fReturn, {std::move(value)}); }
ScriptNode if_(ScriptNode cond, ScriptNode then_block, ScriptNode else_block) {
    return flow(fIf, {std::move(cond), std::move(then_block), std::move(else_block)});
}
ScriptNode if_(ScriptNode cond, ScriptNode then_block) {
    return flow(fIf, {std::move(cond), std::move(then_block)});
}
ScriptNode then_(std::vector<ScriptNode> statements) { return flow(fThen, std::move(statements)); }
ScriptNode else_(std::vector<ScriptNode> statements) { return flow(fElse, std::move(statements)); }
ScriptNode for_(int32_t counter, ScriptNode start, ScriptNode end, ScriptNode step, ScriptNode body) {
    return flow(fFor, {num(counter), std::move(start), std::move(end), std::move(step), std::move(body)});
}
ScriptNode while_(ScriptNode cond, ScriptNode body) { return flow(fWhile, {std::move(cond), std::move(body)}); }
ScriptNode break_(int32_t levels) { return flow(fBreak, {num(levels)}); }
ScriptNode continue_(int32_t levels) { return flow(fContinue, {num(levels)}); }
ScriptNode exit_() { return flow(fExit); }
ScriptNode exitreturn_(ScriptNode value) { return flow(fExitReturn, {std::move(value)}); }
ScriptNode switch_(ScriptNode value, std::vector<ScriptNode> cases) {
    cases.insert(cases.begin(), std::move(value));
    return flow(fSwitch, std::move(cases));
}

ScriptNode add(ScriptNode a, ScriptNode b) { return math(mAdd, {std::move(a), std::move(b)}); }
ScriptNode sub(ScriptNode a, ScriptNode b) { return math(mSubtract, {std::move(a), std::move(b)}); }
ScriptNode mul(ScriptNode a, ScriptNode b) { return math(mMultiply, {std::move(a), std::move(b)}); }
ScriptNode div(ScriptNode a, ScriptNode b) { return math(mDivide, {std::move(a), std::move(b)}); }
ScriptNode mod(ScriptNode a, ScriptNode b) { return math(mMod, {std::move(a), std::move(b)}); }
ScriptNode setvar(int32_t var, ScriptNode value) { return math(mSetvar, {num(var), std::move(value)}); }
ScriptNode inc(int32_t var, ScriptNode by) { return math(mInc, {num(var), std::move(by)}); }
ScriptNode eq(ScriptNode a, ScriptNode b) { return math(mEqual, {std::move(a), std::move(b)}); }
ScriptNode lt(ScriptNode a, ScriptNode b) { return math(mLess, {std::move(a), std::move(b)}); }

std::vector<int32_t> layout(const ScriptNode& root) {
    std::vector<int32_t> words;
    emit(root, words);
    return words;
}

int32_t string_offset(const std::vector<std::string>& strings, size_t k) {
    int32_t at = 0;
    for (size_t i = 0; i < k; i++) at += string_words(strings[i]);
    return at;
}

std::vector<int32_t> string_table_words(const std::vector<std::string>& strings) {
    std::vector<int32_t> words;
    for (const std::string& s : strings) {
        words.push_back(static_cast<int32_t>(s.size()));
        const size_t first = words.size();
        words.resize(first + (s.size() + 3) / 4, 0);
        for (size_t k = 0; k < s.size(); k++)
            words[first + k / 4] |= static_cast<int32_t>(uint32_t{uint8_t(s[k])} << (8 * (k % 4)));
    }
    return words;
}

std::vector<uint8_t> ScriptFile::bytes() const {
    std::vector<int32_t> all = words;
    const std::vector<int32_t> table = string_table_words(strings);
    const int64_t table_at = int64_t{headerlen} + int64_t(all.size()) * word_bytes();
    all.insert(all.end(), table.begin(), table.end());
    const int64_t strtable_field = strtable ? *strtable : (strings.empty() ? 0 : table_at);

    std::vector<uint8_t> out(size_t(headerlen > 0 ? headerlen : 0), 0);
    auto field16 = [&](size_t at, int32_t v) {
        if (at + 2 <= out.size()) put16(out, at, v);
    };
    field16(0, headerlen);
    field16(2, vars);
    field16(4, args);
    field16(6, scrformat);
    if (headerlen >= 12)
        put32(out, 8, strtable_field);
    else if (headerlen >= 10)
        put16(out, 8, static_cast<int32_t>(strtable_field));
    field16(12, parent);
    field16(14, nestdepth);
    field16(16, nonlocals);

    for (int32_t w : all) {
        out.push_back(static_cast<uint8_t>(w));
        out.push_back(static_cast<uint8_t>(w >> 8));
        if (word_bytes() == 4) {
            out.push_back(static_cast<uint8_t>(w >> 16));
            out.push_back(static_cast<uint8_t>(w >> 24));
        }
    }
    out.insert(out.end(), trailing.begin(), trailing.end());
    return out;
}

ScriptFile script_file(const ScriptNode& root, int32_t vars, int32_t args) {
    ScriptFile f;
    f.vars = vars;
    f.args = args;
    f.words = layout(root);
    return f;
}

}  // namespace qeltest
