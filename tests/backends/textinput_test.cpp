// Typed text: the native text with the font's icon range, the engine's own
// key tables with Shift, CapsLock, Alt icons and the keypad.
#include "backends/textinput.h"

#include <gtest/gtest.h>

#include <string>

#include "backends/input.h"
#include "graphics/allmodex.h"
#include "support/input_script.h"
#include "support/reports.h"

namespace {

using qeltest::ReportCatcher;
using qeltest::ScriptedInput;

// Read by the hook below, so a test changes the font between two ticks by assigning here.
FONTTYPEENUM font_type = FTYPEASCII;
FONTTYPEENUM current_font() {
    return font_type;
}

class TextInput : public ::testing::Test {
  protected:
    ReportCatcher reports;
    ScriptedInput in;
    void SetUp() override {
        textinput_hooks.current_font_type = current_font;
        font_type = FTYPEASCII;
        in.tick();
    }
    // The hook and the option are global, so both are put back for the tests that follow.
    void TearDown() override {
        textinput_hooks.current_font_type = nullptr;
        DISABLE_NATIVE_TEXT_INPUT = false;
    }
    // Holds the modifiers, presses the keys and gives the tick's text.
    std::string type(std::initializer_list<int> modifiers, std::initializer_list<int> keys,
                     const std::u16string& native = u"") {
        // The modifiers go down a tick ahead of the keys, so they are already held when the keys
        // are pressed. The text is read before the final tick, which lets the keys up so that the
        // next call starts with fresh presses.
        for (int m : modifiers) in.down.insert(m);
        in.tick(55, true);
        in.press(keys);
        in.text = native;
        in.tick(55, true);
        const std::string got = GETINPUTTEXT();
        in.down.clear();
        in.tick(55, true);
        return got;
    }
};

TEST_F(TextInput, KeyTables) {
    in.native_text = false;
    struct Case {
        std::vector<int> modifiers, keys;
        std::string want;
    } cases[] = {
        {{}, {scQ}, "q"},
        {{scLeftShift}, {scQ}, "Q"},
        {{scUnfilteredAlt}, {scQ}, "\x8e"},                    // 142
        {{scUnfilteredAlt, scLeftShift}, {scQ}, "\xbd"},       // 189
        {{scUnfilteredAlt}, {sc1}, "\x82"},                    // the first icon, 130
        {{scUnfilteredAlt, scRightShift}, {scSlash}, "\xdf"},  // the last, 223
        {{scCtrl}, {scQ}, ""},
        {{scLeftShift}, {sc1, scQuote, scBackslash}, "!\"|"},
        {{}, {scSpace, scNumpadAsterisk, scNumpad7, scNumpadPeriod}, " *7."},
        {{}, {scEnter, scTab, scBackspace, scEsc}, ""},
    };
    // The keys of a case go down together, so a longer result comes from a single tick. These
    // ticks do not ask for text, hence the look into REAL_INPUT instead of GETINPUTTEXT.
    for (const auto& c : cases) {
        for (int m : c.modifiers) in.down.insert(m);
        in.tick();
        for (int k : c.keys) in.press({k});
        in.tick();
        EXPECT_EQ(REAL_INPUT.kb.inputtext, c.want) << c.want;
        in.down.clear();
        in.tick();
        in.tick();
    }
}

TEST_F(TextInput, CapsLockSwapsLettersOnly) {
    in.native_text = false;
    // A CapsLock press made here is first seen by the tick in which type() puts the modifiers
    // down, one ahead of the letter.
    in.press({scCapsLock});
    EXPECT_EQ(type({}, {scQ}), "Q");
    in.press({scCapsLock});
    EXPECT_EQ(type({}, {sc1}), "1");
    in.press({scCapsLock});
    EXPECT_EQ(type({scLeftShift}, {scQ}), "q");
    in.press({scCapsLock});
    EXPECT_EQ(type({scLeftShift}, {scSemicolon}), ":");
}

TEST_F(TextInput, NativeTextAndTheFontsIconRange) {
    struct Case {
        FONTTYPEENUM font;
        std::u16string native;
        std::string want;
    } cases[] = {
        {FTYPELATIN1, u"\u00e9", "\xe9"},
        {FTYPEASCII, u"\u00e9", "?"},
        {FTYPELATIN1, u"\u0096", "?"},  // inside 128..160 for every font
        {FTYPELATIN1,
         u"a\tb\x7f"
         "c",
         "abc"},
        {FTYPEASCII, u"\uf701x\u0130y", "xy"},
        {FTYPEASCII, u"\u4e00", "?"},
    };
    // Characters are either dropped or replaced: tab, 0x7f, U+F701 and U+0130 vanish, while
    // U+4E00, and U+00E9 in the ASCII font, become a question mark.
    for (const auto& c : cases) {
        font_type = c.font;
        in.text = c.native;
        in.tick(55, true);
        EXPECT_EQ(GETINPUTTEXT(), c.want) << c.want;
    }
}

TEST_F(TextInput, AltTypesIconsWhateverPlainTextTheSystemSent) {
    EXPECT_EQ(type({scUnfilteredAlt}, {scQ}, u"q"), "\x8e");
    EXPECT_EQ(type({scUnfilteredAlt, scLeftShift}, {scQ}, u"Q"), "\xbd");
    // The ASCII font would turn this character into a question mark, so the Latin-1 font is needed
    // to show that it beats the icon.
    font_type = FTYPELATIN1;
    EXPECT_EQ(type({scUnfilteredAlt}, {scQ}, u"\u00e9"), "\xe9") << "a real character wins";
}

TEST_F(TextInput, OptionNoNativeKeyboardUsesTheTables) {
    DISABLE_NATIVE_TEXT_INPUT = true;
    EXPECT_EQ(type({}, {scE}, u"\u00e9"), "e");
}

TEST_F(TextInput, HeldKeyRepeatsItsCharacter) {
    in.native_text = false;
    in.press({scW});
    std::string all;
    // Twelve ticks of 55 ms hold the key for 660 ms: one w for the press and two repeats.
    for (int t = 0; t < 12; t++) {
        in.tick(55, true);
        all += GETINPUTTEXT();
    }
    EXPECT_EQ(all, "www");
}

TEST_F(TextInput, TextInputSwitchAndTheForgottenFlagNote) {
    // The backend is told when the setting changes, not per tick: two ticks with text on give one
    // call. Asking for text while it is off logs a single note for both calls.
    in.tick(55, true);
    in.tick(55, true);
    EXPECT_EQ(in.textinput_calls, (std::vector<bool>{true}));
    in.tick(55, false);
    EXPECT_EQ(in.textinput_calls, (std::vector<bool>{true, false}));
    reports.clear();
    GETINPUTTEXT();
    GETINPUTTEXT();
    EXPECT_EQ(reports.logged("getinputtext: not enabled"), 1) << reports.all();
}

}  // namespace
