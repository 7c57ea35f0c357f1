/*
 * Supplies the words and keys a script error report is built from: command names, the call chain,
 * the source triple, the screen title and the decision to show a level. A command name comes from
 * a small cache, and on a miss from the built-in table or a made-up "cmd" name, which the compiled
 * scripts' file may then override. The other functions read the interpreter's globals (NOWSCRIPT,
 * SCRAT, SCRIPTINSTS, CURCMD, INSIDEINTERPRETER) at the moment of the call, so their answers hold
 * just for the state the scripts are in then.
 */
#include "script/scripterrors.h"

#include <array>

#include "foundation/array.h"
#include "foundation/debuglog.h"
#include "foundation/errors.h"
#include "foundation/util.h"
#include "gamedata/general.h"
#include "gamedata/genwords.h"
#include "gamedata/loading.h"
#include "gamedata/scripterr.h"
#include "gamedata/scriptnames.h"
#include "script/oldzvinterpreter.h"
#include "script/scripting.h"
#include "storage/filelayer.h"

std::vector<ERROR_SOURCE> IGNORELIST;
int32_t RECURSIVECALL = 0;

// The position in the list is the command id: "noop" is 0, "wait" 1, "usedoor" 15. An "" entry,
// such as id 14, holds the place of an id without a name; dropping it would shift each later name
// by one. A field of 25 leaves room for 24 characters and the closing zero, and
// "replacemediumenemysprite" uses all 24.
const char CMD_DEFAULT_NAMES[CMD_DEFAULT_NAME_COUNT][CMD_DEFAULT_NAME_FIELD] = {
    "noop", "wait", "waitforall", "waitforhero", "waitfornpc", "suspendnpcs", "suspendplayer",
    "resumenpcs", "resumeplayer", "waitforkey", "walkhero", "showtextbox", "checktag", "settag", "",
    "usedoor", "fightformation", "getitem", "deleteitem", "leader", "getmoney", "losemoney",
    "paymoney", "unequip", "forceequip", "setheroframe", "setnpcframe", "suspendoverlay",
    "playsong", "stopsong", "keyval", "rankincaterpillar", "showbackdrop", "showmap",
    "dismountvehicle", "usenpc", "", "useshop", "camerafollowshero", "camerafollowsnpc",
    "pancamera", "focuscamera", "waitforcamera", "herox", "heroy", "npcx", "npcy",
    "suspendobstruction", "resumeobstruction", "suspendherowalls", "suspendnpcwalls",
    "resumeherowalls", "walknpc", "setherodirection", "setnpcdirection", "getdefaultweapon",
    "setdefaultweapon", "suspendcatapillar", "resumecatapillar", "waitfortextbox", "equipwhere",
    "teleporttomap", "suspendrandomenemys", "resumerandomenemys", "getherostat", "resumeoverlay",
    "addhero", "deletehero", "swapouthero", "swapinhero", "roominactiveparty", "lockhero",
    "unlockhero", "gameover", "setdeathscript", "fadescreenout", "fadescreenin", "showvalue",
    "alternpc", "shownovalue", "currentmap", "setherospeed", "inventory", "setherostat",
    "suspendboxadvance", "resumeboxadvance", "advancetextbox", "setheroposition", "setnpcposition",
    "swapbyposition", "findhero", "checkequipment", "", "", "", "resumenpcwalls", "setheroz",
    "readmapblock", "writemapblock", "readpassblock", "writepassblock", "npcdirection",
    "herodirection", "resetpalette", "tweakpalette", "readcolor", "writecolor", "updatepalette",
    "seedrandom", "greyscalepalette", "setheropicture", "setheropalette", "getheropicture",
    "getheropalette", "readglobal", "writeglobal", "heroiswalking", "", "suspendcaterpillar",
    "resumecaterpillar", "npcreference", "npcatspot", "getnpcid", "npccopycount", "changenpcid",
    "createnpc", "destroynpc", "teachspell", "forgetspell", "readspell", "writespell", "knowsspell",
    "canlearnspell", "herobyslot", "herobyrank", "puthero", "putnpc", "putcamera", "heropixelx",
    "heropixely", "npcpixelx", "npcpixely", "camerapixelx", "camerapixely", "loadtileset",
    "pickhero", "renameherobyslot", "readgeneral", "writegeneral", "", "statusscreen",
    "showminimap", "spellsmenu", "itemsmenu", "equipmenu", "", "", "ordermenu", "teammenu",
    "initmouse", "mousepixelx", "mousepixely", "mousebutton", "putmouse", "mouseregion",
    "npcatpixel", "saveinslot", "lastsaveslot", "suspendrandomenemies", "resumerandomenemies",
    "savemenu", "saveslotused", "importglobals", "exportglobals", "loadfromslot", "deletesave",
    "runscriptbyid", "npciswalking", "readgmap", "writegmap", "mapwidth", "mapheight", "readnpc",
    "setherolevel", "giveexperience", "herolevelled", "spellslearnt", "getmusicvolume",
    "setmusicvolume", "", "setformationsong", "heroframe", "npcframe", "npcextra", "setnpcextra",
    "", "", "playsound", "pausesound", "stopsound", "systemhour", "systemminute", "systemsecond",
    "currentsong", "getheroname", "setheroname", "getitemname", "getmapname", "getattackname",
    "getglobalstring", "showstring", "clearstring", "appendascii", "appendnumber", "copystring",
    "concatenatestrings", "stringlength", "deletechar", "replacechar", "asciifromstring",
    "positionstring", "setstringbit", "getstringbit", "stringcolor", "stringx", "stringy",
    "systemday", "systemmonth", "systemyear", "stringcompare", "readenemydata", "writeenemydata",
    "trace", "getsongname", "loadmenu", "keyispressed", "soundisplaying", "", "searchstring",
    "trimstring", "stringfromtextbox", "expandstring", "joystickbutton", "joystickaxis",
    "waitforscancode", "savemapstate", "loadmapstate", "resetmapstate", "deletemapstate",
    "partymoney", "setmoney", "setstringfromtable", "appendstringfromtable",
    "settileanimationoffset", "gettileanimationoffset", "animationstarttile", "suspendmapmusic",
    "resumemapmusic", "checkherowall", "checknpcwall", "settimer", "stoptimer", "readtimer",
    "getcolor", "setcolor", "rgb", "extractcolor", "mainmenu", "loadpalette", "totalexperience",
    "experiencetolevel", "experiencetonextlevel", "setexperience", "milliseconds", "openmenu",
    "readmenuint", "writemenuint", "readmenuitemint", "writemenuitemint", "createmenu", "closemenu",
    "topmenu", "bringmenuforward", "addmenuitem", "deletemenuitem", "getmenuitemcaption",
    "setmenuitemcaption", "getlevelmp", "setlevelmp", "bottommenu", "previousmenu", "nextmenu",
    "menuitembyslot", "previousmenuitem", "nextmenuitem", "selectedmenuitem", "selectmenuitem",
    "parentmenu", "getmenuid", "swapmenuitems", "findmenuitemcaption", "findmenuid", "menuisopen",
    "menuitemslot", "outsidebattlecure", "changetileset", "layertileset", "getformationsong",
    "addenemytoformation", "findenemyinformation", "deleteenemyfromformation", "formationslotenemy",
    "formationslotx", "formationsloty", "setformationbackground", "getformationbackground",
    "lastformation", "randomformation", "formationsetfrequency", "formationprobability",
    "currenttextbox", "getherospeed", "loadherosprite", "freesprite", "placesprite",
    "setspritevisible", "setspritepalette", "replaceherosprite", "setspriteframe",
    "loadwalkaboutsprite", "replacewalkaboutsprite", "loadweaponsprite", "replaceweaponsprite",
    "loadsmallenemysprite", "replacesmallenemysprite", "loadmediumenemysprite",
    "replacemediumenemysprite", "loadlargeenemysprite", "replacelargeenemysprite",
    "loadattacksprite", "replaceattacksprite", "loadbordersprite", "replacebordersprite",
    "loadportraitsprite", "replaceportraitsprite", "clonesprite", "getspriteframe",
    "spriteframecount", "slicex", "slicey", "setslicex", "setslicey", "slicewidth", "sliceheight",
    "sethorizalign", "setvertalign", "sethorizanchor", "setvertanchor", "numberfromstring",
    "sliceissprite", "spritelayer", "freeslice", "firstchild", "nextsibling", "createcontainer",
    "setparent", "checkparentage", "slicescreenx", "slicescreeny", "sliceiscontainer", "createrect",
    "sliceisrect", "setslicewidth", "setsliceheight", "getrectstyle", "setrectstyle",
    "getrectfgcol", "setrectfgcol", "getrectbgcol", "setrectbgcol", "getrectborder",
    "setrectborder", "getrecttrans", "setrecttrans", "slicecollidepoint", "slicecollide",
    "slicecontains", "clampslice", "horizflipsprite", "vertflipsprite", "spriteishorizflipped",
    "spriteisvertflipped", "settoppadding", "gettoppadding", "setleftpadding", "getleftpadding",
    "setbottompadding", "getbottompadding", "setrightpadding", "getrightpadding", "fillparent",
    "isfillingparent", "slicetofront", "slicetoback", "lastchild", "ysortchildren", "setsortorder",
    "sortchildren", "previoussibling", "getsortorder", "getsliceextra", "setsliceextra",
    "getspritetype", "getspritesetnumber", "getspritepalette", "suspendtimers", "resumetimers",
    "setslicevisible", "getslicevisible", "sliceedgex", "sliceedgey", "createtext", "setslicetext",
    "gettextcolor", "settextcolor", "getwrap", "setwrap", "sliceistext", "gettextbg", "settextbg",
    "getoutline", "setoutline", "usemenuitem", "sliceatpixel", "findcollidingslice", "parentslice",
    "childcount", "lookupslice",
};

// ---- Names -----------------------------------------------------------------------------------

namespace {

constexpr int32_t COMMAND_NAME_CACHE_SLOTS = 32;
// In characters, the limit handed to READBINSTRING. The record buffer in compiled_command_name (26
// words, 52 bytes) is sized to go with it, so change both together.
constexpr int32_t COMMAND_NAME_MAX = 50;
constexpr size_t CALL_CHAIN_SHOWN = 150;

// Built on the first call and kept for the rest of the run. The array has 33 elements: 0 describes
// the cache itself and 1 to 32 hold names.
IntStrArray& command_name_cache() {
    static IntStrArray cache = [] {
        IntStrArray c(0, COMMAND_NAME_CACHE_SLOTS);
        // Free slots need a marker of their own, because 0 is a real command id and could not
        // stand for "empty".
        for (int32_t i = 1; i <= COMMAND_NAME_CACHE_SLOTS; i++) c[i] = INTSTRPAIR{STRING_CACHE_FREE, ""};
        // The string of element 0 records which game the names belong to; COMMANDNAME passes the
        // current GAME_UNIQUE_ID with each lookup, so names from one game are not served to
        // another.
        c[0].S = GAME_UNIQUE_ID;
        return c;
    }();
    return cache;
}

// Reads a signed 16-bit word, low byte first, at an offset counted from 0; file_get counts from 1,
// hence the + 1. Bytes 2C 01 give 0x2C + 0x100 = 300, and FF FF gives -1. The buffer starts as
// zeros, so bytes that a read past the end leaves untouched count as 0.
int16_t word_at(int32_t fh, int64_t byte_offset) {
    uint8_t b[2] = {};
    file_get(fh, byte_offset + 1, b, 2);
    return static_cast<int16_t>(b[0] | b[1] << 8);
}

// The name "commands.bin" gives command id, when it gives one. A missing or
// unreadable file, a newer format, an id outside the index or an offset
// before the start of the file gives none.
bool compiled_command_name(int32_t id, std::string& name) {
    // The caller's name is written just when the file supplies one, and COMMANDNAME relies on that
    // to keep its fallback.
    int32_t fh = 0;
    if (OPENFILE(compiled_scripts_folder() + "commands.bin", FOR_BINARY | ACCESS_READ, fh) != 0) return false;
    bool found = false;
    // The file starts with three words: the offset of the index, the format number and the number
    // of ids in the index.
    const int16_t table = word_at(fh, 0);
    const int16_t format = word_at(fh, 2);
    const int16_t count = word_at(fh, 4);
    if (format <= 0 && id >= 0 && id < count && table >= 0) {
        // The index holds one two-byte offset per id. With table 6 and id 3 the word is read at 6
        // + 2 * 3 = 12. The product is taken in 64 bits so that it cannot overflow.
        const int16_t record = word_at(fh, table + 2 * int64_t{id});
        // A zero offset means the id has no name here, which is also what an index cut short by
        // the end of the file yields.
        if (record > 0) {
            std::array<int16_t, 26> words{};
            std::array<uint8_t, 52> bytes{};
            // Skips the record's first word (+ 2) and converts to file_get's count from 1 (+ 1): a
            // record at 40 is read from offset 42, passed as 43.
            file_get(fh, int64_t{record} + 2 + 1, bytes.data(), bytes.size());
            // READBINSTRING takes words, so the bytes are paired low byte first by hand, which
            // gives the same result whatever the byte order of the machine.
            for (size_t i = 0; i < words.size(); i++)
                words[i] = static_cast<int16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
            name = READBINSTRING(std::span<const int16_t>(words), 0, COMMAND_NAME_MAX);
            found = true;
        }
    }
    file_close(fh);
    return found;
}

}  // namespace

// An empty string from the cache counts as a miss. The fallback is settled first and the file is
// asked last, so that it can replace either kind of fallback: id 14 has an empty table entry and
// becomes "cmd14", id 500 lies beyond the table and becomes "cmd500", unless the file names them.
// The result is cached, which spares opening the file again while the entry lasts.
std::string COMMANDNAME(int32_t id) {
    IntStrArray& cache = command_name_cache();
    std::string name = SEARCH_STRING_CACHE(cache, id, GAME_UNIQUE_ID);
    if (!name.empty()) return name;
    if (id >= 0 && id < CMD_DEFAULT_NAME_COUNT) name = CMD_DEFAULT_NAMES[id];
    if (name.empty()) name = "cmd" + std::to_string(id);
    // The result is not needed: when the file gives no name, the fallback in name stays as it is.
    compiled_command_name(id, name);
    ADD_STRING_CACHE(cache, id, name);
    return name;
}

namespace {

// CURCMD may be null, so it is tested before its kind is read. For a node of kind tyfunct, VALUE
// is the command id the callers pass to COMMANDNAME.
bool at_command_node() {
    return CURCMD && CURCMD->KIND == tyfunct;
}

}  // namespace

// INSIDEINTERPRETER is tested first, so CURCMD is not looked at while the interpreter is not
// running.
std::string CURRENT_COMMAND_NAME() {
    if (INSIDEINTERPRETER && at_command_node()) return COMMANDNAME(CURCMD->VALUE);
    return "(no command)";
}

// The ": " is part of the result so that a message can be appended directly, as in "wait: " for
// command 1; without a command the message then stands alone with no stray colon.
std::string INTERPRETER_CONTEXT_NAME() {
    if (!INSIDEINTERPRETER) {
        showbug("interpreter_context_name called outside interpreter");
        return "";
    }
    return at_command_node() ? COMMANDNAME(CURCMD->VALUE) + ": " : "";
}

// Starts at the top instance and walks down the slots, putting each caller in front. A negative
// STATE marks the top of another, waiting fibre, where the chain ends: with A, B and C in slots 0
// to 2 and a negative STATE in slot 0, the result is "B -> C".
std::string SCRIPT_CALL_CHAIN(bool trim) {
    if (NOWSCRIPT < 0) return "(No scripts running)";
    std::string chain = SCRIPTNAME(SCRIPTINSTS[NOWSCRIPT].ID);
    for (int32_t i = NOWSCRIPT - 1; i >= 0; i--) {
        if (SCRAT[i].STATE < 0) break;
        chain = SCRIPTNAME(SCRIPTINSTS[i].ID) + " -> " + chain;
    }
    // The front is cut because the current script stands last and matters most. A chain of 180
    // characters loses its first 30 and comes back as 154, the " ..." included.
    if (trim && chain.size() > CALL_CHAIN_SHOWN) chain = " ..." + chain.substr(chain.size() - CALL_CHAIN_SHOWN);
    return chain;
}

// ---- Reporting -----------------------------------------------------------------------------

ERROR_SOURCE CURRENT_ERROR_SOURCE() {
    // Without a running script NOWSCRIPT is negative and must not index SCRAT. The zeros returned
    // then are no reliable sign of that case, so report_script_error tests NOWSCRIPT itself.
    if (NOWSCRIPT < 0) return {};
    const OLDSCRIPTSTATE& s = SCRAT[NOWSCRIPT];
    return {s.ID, s.PTR, s.DEPTH};
}

// This is separate from ERR_SUPPRESS_LVL, which report_script_error checks earlier: with that at
// 7, a level 6 report is dropped although this function would show it.
bool SHOULD_DISPLAY_ERROR_TO_USER(int32_t errlvl) {
    return errlvl >= 6 || GEN[genDebugMode] != 0;
}

// The tests run from the highest level down: 8 and up is an engine bug, 4 to 7 an error, 2 and 3 a
// warning, 1 a diagnostic, and anything lower has no title. Level 5 gives "Script Error!" inside
// the interpreter and "Error!" outside it; the engine bug title gets no prefix.
std::string SCRIPTERR_TITLE(int32_t errlvl) {
    if (errlvl >= 8) return "Impossible error/engine bug!";
    const char* title = errlvl >= 4 ? "Error!" : errlvl >= 2 ? "Warning" : errlvl == 1 ? "Diagnostic" : "";
    if (!*title) return "";
    return (INSIDEINTERPRETER ? "Script " : "") + std::string(title);
}

// The return value tells the option handler how many words to skip. "errlvl 5" sets 5 and returns
// 2; "errlvl" followed by a word that is no number sets 3 and returns 1, so that word is still
// handled as an option of its own.
int32_t ERRLVL_SETOPTION(const std::string& opt, const std::string& arg) {
    if (opt != "errlvl") return 0;
    int32_t level = 0;
    if (!arg.empty() && PARSE_INT(arg, &level)) {
        ERR_SUPPRESS_LVL = level;
        return 2;
    }
    ERR_SUPPRESS_LVL = 3;
    return 1;
}
