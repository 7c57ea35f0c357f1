#!/usr/bin/env python3
"""Writes the golden list of the built-in script command names: one line per
command id 0 to 437, the id, then a space and the name; an id without a name
is the id alone. Made from the table of the command names as written below
(each id with its name in double quotes, or "(empty)"), never from the
player's own table.

usage: make_command_names.py OUTPUT
"""
import re
import sys

TABLE = """
0 "noop", 1 "wait", 2 "waitforall", 3 "waitforhero", 4 "waitfornpc", 5 "suspendnpcs", 6
"suspendplayer", 7 "resumenpcs", 8 "resumeplayer", 9 "waitforkey", 10 "walkhero", 11
"showtextbox", 12 "checktag", 13 "settag", 14 (empty), 15 "usedoor", 16 "fightformation", 17
"getitem", 18 "deleteitem", 19 "leader", 20 "getmoney", 21 "losemoney", 22 "paymoney", 23
"unequip", 24 "forceequip", 25 "setheroframe", 26 "setnpcframe", 27 "suspendoverlay", 28
"playsong", 29 "stopsong", 30 "keyval", 31 "rankincaterpillar", 32 "showbackdrop", 33 "showmap",
34 "dismountvehicle", 35 "usenpc", 36 (empty), 37 "useshop", 38 "camerafollowshero", 39
"camerafollowsnpc", 40 "pancamera", 41 "focuscamera", 42 "waitforcamera", 43 "herox", 44
"heroy", 45 "npcx", 46 "npcy", 47 "suspendobstruction", 48 "resumeobstruction", 49
"suspendherowalls", 50 "suspendnpcwalls", 51 "resumeherowalls", 52 "walknpc", 53
"setherodirection", 54 "setnpcdirection", 55 "getdefaultweapon", 56 "setdefaultweapon", 57
"suspendcatapillar", 58 "resumecatapillar", 59 "waitfortextbox", 60 "equipwhere", 61
"teleporttomap", 62 "suspendrandomenemys", 63 "resumerandomenemys", 64 "getherostat", 65
"resumeoverlay", 66 "addhero", 67 "deletehero", 68 "swapouthero", 69 "swapinhero", 70
"roominactiveparty", 71 "lockhero", 72 "unlockhero", 73 "gameover", 74 "setdeathscript", 75
"fadescreenout", 76 "fadescreenin", 77 "showvalue", 78 "alternpc", 79 "shownovalue", 80
"currentmap", 81 "setherospeed", 82 "inventory", 83 "setherostat", 84 "suspendboxadvance", 85
"resumeboxadvance", 86 "advancetextbox", 87 "setheroposition", 88 "setnpcposition", 89
"swapbyposition", 90 "findhero", 91 "checkequipment", 92 (empty), 93 (empty), 94 (empty), 95
"resumenpcwalls", 96 "setheroz", 97 "readmapblock", 98 "writemapblock", 99 "readpassblock", 100
"writepassblock", 101 "npcdirection", 102 "herodirection", 103 "resetpalette", 104
"tweakpalette", 105 "readcolor", 106 "writecolor", 107 "updatepalette", 108 "seedrandom", 109
"greyscalepalette", 110 "setheropicture", 111 "setheropalette", 112 "getheropicture", 113
"getheropalette", 114 "readglobal", 115 "writeglobal", 116 "heroiswalking", 117 (empty), 118
"suspendcaterpillar", 119 "resumecaterpillar", 120 "npcreference", 121 "npcatspot", 122
"getnpcid", 123 "npccopycount", 124 "changenpcid", 125 "createnpc", 126 "destroynpc", 127
"teachspell", 128 "forgetspell", 129 "readspell", 130 "writespell", 131 "knowsspell", 132
"canlearnspell", 133 "herobyslot", 134 "herobyrank", 135 "puthero", 136 "putnpc", 137
"putcamera", 138 "heropixelx", 139 "heropixely", 140 "npcpixelx", 141 "npcpixely", 142
"camerapixelx", 143 "camerapixely", 144 "loadtileset", 145 "pickhero", 146 "renameherobyslot",
147 "readgeneral", 148 "writegeneral", 149 (empty), 150 "statusscreen", 151 "showminimap", 152
"spellsmenu", 153 "itemsmenu", 154 "equipmenu", 155 (empty), 156 (empty), 157 "ordermenu", 158
"teammenu", 159 "initmouse", 160 "mousepixelx", 161 "mousepixely", 162 "mousebutton", 163
"putmouse", 164 "mouseregion", 165 "npcatpixel", 166 "saveinslot", 167 "lastsaveslot", 168
"suspendrandomenemies", 169 "resumerandomenemies", 170 "savemenu", 171 "saveslotused", 172
"importglobals", 173 "exportglobals", 174 "loadfromslot", 175 "deletesave", 176 "runscriptbyid",
177 "npciswalking", 178 "readgmap", 179 "writegmap", 180 "mapwidth", 181 "mapheight", 182
"readnpc", 183 "setherolevel", 184 "giveexperience", 185 "herolevelled", 186 "spellslearnt", 187
"getmusicvolume", 188 "setmusicvolume", 189 (empty), 190 "setformationsong", 191 "heroframe",
192 "npcframe", 193 "npcextra", 194 "setnpcextra", 195 (empty), 196 (empty), 197 "playsound",
198 "pausesound", 199 "stopsound", 200 "systemhour", 201 "systemminute", 202 "systemsecond", 203
"currentsong", 204 "getheroname", 205 "setheroname", 206 "getitemname", 207 "getmapname", 208
"getattackname", 209 "getglobalstring", 210 "showstring", 211 "clearstring", 212 "appendascii",
213 "appendnumber", 214 "copystring", 215 "concatenatestrings", 216 "stringlength", 217
"deletechar", 218 "replacechar", 219 "asciifromstring", 220 "positionstring", 221
"setstringbit", 222 "getstringbit", 223 "stringcolor", 224 "stringx", 225 "stringy", 226
"systemday", 227 "systemmonth", 228 "systemyear", 229 "stringcompare", 230 "readenemydata", 231
"writeenemydata", 232 "trace", 233 "getsongname", 234 "loadmenu", 235 "keyispressed", 236
"soundisplaying", 237 (empty), 238 "searchstring", 239 "trimstring", 240 "stringfromtextbox",
241 "expandstring", 242 "joystickbutton", 243 "joystickaxis", 244 "waitforscancode", 245
"savemapstate", 246 "loadmapstate", 247 "resetmapstate", 248 "deletemapstate", 249 "partymoney",
250 "setmoney", 251 "setstringfromtable", 252 "appendstringfromtable", 253
"settileanimationoffset", 254 "gettileanimationoffset", 255 "animationstarttile", 256
"suspendmapmusic", 257 "resumemapmusic", 258 "checkherowall", 259 "checknpcwall", 260
"settimer", 261 "stoptimer", 262 "readtimer", 263 "getcolor", 264 "setcolor", 265 "rgb", 266
"extractcolor", 267 "mainmenu", 268 "loadpalette", 269 "totalexperience", 270
"experiencetolevel", 271 "experiencetonextlevel", 272 "setexperience", 273 "milliseconds", 274
"openmenu", 275 "readmenuint", 276 "writemenuint", 277 "readmenuitemint", 278
"writemenuitemint", 279 "createmenu", 280 "closemenu", 281 "topmenu", 282 "bringmenuforward",
283 "addmenuitem", 284 "deletemenuitem", 285 "getmenuitemcaption", 286 "setmenuitemcaption", 287
"getlevelmp", 288 "setlevelmp", 289 "bottommenu", 290 "previousmenu", 291 "nextmenu", 292
"menuitembyslot", 293 "previousmenuitem", 294 "nextmenuitem", 295 "selectedmenuitem", 296
"selectmenuitem", 297 "parentmenu", 298 "getmenuid", 299 "swapmenuitems", 300
"findmenuitemcaption", 301 "findmenuid", 302 "menuisopen", 303 "menuitemslot", 304
"outsidebattlecure", 305 "changetileset", 306 "layertileset", 307 "getformationsong", 308
"addenemytoformation", 309 "findenemyinformation", 310 "deleteenemyfromformation", 311
"formationslotenemy", 312 "formationslotx", 313 "formationsloty", 314 "setformationbackground",
315 "getformationbackground", 316 "lastformation", 317 "randomformation", 318
"formationsetfrequency", 319 "formationprobability", 320 "currenttextbox", 321 "getherospeed",
322 "loadherosprite", 323 "freesprite", 324 "placesprite", 325 "setspritevisible", 326
"setspritepalette", 327 "replaceherosprite", 328 "setspriteframe", 329 "loadwalkaboutsprite",
330 "replacewalkaboutsprite", 331 "loadweaponsprite", 332 "replaceweaponsprite", 333
"loadsmallenemysprite", 334 "replacesmallenemysprite", 335 "loadmediumenemysprite", 336
"replacemediumenemysprite", 337 "loadlargeenemysprite", 338 "replacelargeenemysprite", 339
"loadattacksprite", 340 "replaceattacksprite", 341 "loadbordersprite", 342
"replacebordersprite", 343 "loadportraitsprite", 344 "replaceportraitsprite", 345 "clonesprite",
346 "getspriteframe", 347 "spriteframecount", 348 "slicex", 349 "slicey", 350 "setslicex", 351
"setslicey", 352 "slicewidth", 353 "sliceheight", 354 "sethorizalign", 355 "setvertalign", 356
"sethorizanchor", 357 "setvertanchor", 358 "numberfromstring", 359 "sliceissprite", 360
"spritelayer", 361 "freeslice", 362 "firstchild", 363 "nextsibling", 364 "createcontainer", 365
"setparent", 366 "checkparentage", 367 "slicescreenx", 368 "slicescreeny", 369
"sliceiscontainer", 370 "createrect", 371 "sliceisrect", 372 "setslicewidth", 373
"setsliceheight", 374 "getrectstyle", 375 "setrectstyle", 376 "getrectfgcol", 377
"setrectfgcol", 378 "getrectbgcol", 379 "setrectbgcol", 380 "getrectborder", 381
"setrectborder", 382 "getrecttrans", 383 "setrecttrans", 384 "slicecollidepoint", 385
"slicecollide", 386 "slicecontains", 387 "clampslice", 388 "horizflipsprite", 389
"vertflipsprite", 390 "spriteishorizflipped", 391 "spriteisvertflipped", 392 "settoppadding",
393 "gettoppadding", 394 "setleftpadding", 395 "getleftpadding", 396 "setbottompadding", 397
"getbottompadding", 398 "setrightpadding", 399 "getrightpadding", 400 "fillparent", 401
"isfillingparent", 402 "slicetofront", 403 "slicetoback", 404 "lastchild", 405 "ysortchildren",
406 "setsortorder", 407 "sortchildren", 408 "previoussibling", 409 "getsortorder", 410
"getsliceextra", 411 "setsliceextra", 412 "getspritetype", 413 "getspritesetnumber", 414
"getspritepalette", 415 "suspendtimers", 416 "resumetimers", 417 "setslicevisible", 418
"getslicevisible", 419 "sliceedgex", 420 "sliceedgey", 421 "createtext", 422 "setslicetext", 423
"gettextcolor", 424 "settextcolor", 425 "getwrap", 426 "setwrap", 427 "sliceistext", 428
"gettextbg", 429 "settextbg", 430 "getoutline", 431 "setoutline", 432 "usemenuitem", 433
"sliceatpixel", 434 "findcollidingslice", 435 "parentslice", 436 "childcount", 437 "lookupslice"
"""


def main(out):
    entries = re.findall(r'(\d+)\s+(?:"([a-z0-9]*)"|\(empty\))', TABLE)
    ids = [int(i) for i, _ in entries]
    if ids != list(range(438)):
        sys.exit("the table does not hold ids 0 to 437 in order")
    with open(out, "w") as f:
        for i, name in entries:
            f.write((i + " " + name if name else i) + "\n")


if __name__ == "__main__":
    main(sys.argv[1])
