// Paths and file names as text: roots, folder / name / extension, joining and
// simplifying, absolute and relative forms, comparison, legal file names,
// quoting, and the host of a web address.
//
// "/" is the only separator and the only root; "\" is an ordinary character
// in a name, except in FIND_FILE_PORTABLY, which resolves paths written by a
// game on any platform. Only FIND_FILE_PORTABLY, FIND_FILE_ANYCASE,
// SIMPLIFY_PATH_FURTHER and the two absolute-path operations touch the disk
// (they read the current folder or list a folder); the rest is pure text.
#pragma once

#include <cstdint>
#include <string>

// The separator this system writes.
constexpr char SLASH = '/';

// The current folder when the program started, set by the main program.
extern std::string ORIG_DIR;

// ---- Roots ------------------------------------------------------------------------
// The first three characters when they are a drive root ("C:\" or "c:/"), else "".
// Only for recognising paths written on another system.
std::string GET_WINDOWS_PATH_ROOT(const std::string& path);
// "/" for an absolute path, else "".
std::string GET_PATH_ROOT(const std::string& path);
std::string TRIM_PATH_ROOT(const std::string& path);
bool IS_ABSOLUTE_PATH(const std::string& path);
// Absolute on any system the engine knows: a leading "/" or "\", or a drive root.
bool IS_POSSIBLY_ABSOLUTE_PATH(const std::string& path);

// ---- Parts of a path ------------------------------------------------------------------
// The name after the last separator ("" when the path ends in one).
std::string TRIMPATH(const std::string& filename);
// The folder part: "/games/x.rpg" -> "/games", "/x" -> "/", "x.rpg" -> "", "a/b/" -> "a".
std::string TRIMFILENAME(const std::string& filename);
// The extension starts at the last "." that comes at least two characters
// after the last separator, so a name's leading dot never starts one.
std::string TRIMEXTENSION(const std::string& filename);
std::string JUSTEXTENSION(const std::string& filename);

// ---- Shaping ------------------------------------------------------------------------------
// Every separator made the one this system writes. "/" already is, and "\" is a
// name character here, so the text comes back unchanged.
std::string NORMALIZE_PATH(const std::string& path);
// dir + "/", unless dir is empty or already ends in "/".
std::string ADD_TRAILING_SLASH(const std::string& dir);
// Never shorter than the root: "/" keeps its separator.
std::string TRIM_TRAILING_SLASHES(const std::string& filename);
// path2 when it is absolute or path1 is empty, else path1 + "/" + path2.
std::string JOIN_PATH(const std::string& path1, const std::string& path2);
// Without "." and ".." pieces, empty pieces or a trailing separator; ".." that
// cannot be resolved stays at the start of a relative path and vanishes at the
// root. "" and "." give ".".
std::string SIMPLIFY_PATH(const std::string& sdir);
// The folder upamount levels above path (a folder path ending in a separator),
// ending in a separator.
std::string PARENTDIR(const std::string& path, int32_t upamount);

// ---- Absolute and relative --------------------------------------------------------------------
// Prefixed with the current folder (or ORIG_DIR) unless already absolute; not simplified.
std::string ABSOLUTE_PATH(const std::string& pathname);
std::string ABSOLUTE_WITH_ORIG_PATH(const std::string& file_or_dir, bool add_slash);
// pathname relative to fromwhere (the current folder when empty) when it lies
// inside it, "." when it is that folder, else pathname simplified.
std::string SIMPLIFY_PATH_FURTHER(const std::string& pathname, const std::string& fromwhere);
// The simplified texts are equal. Letter case counts: this file system tells
// "a" and "A" apart.
bool PATHS_EQUAL(const std::string& path1, const std::string& path2);

// ---- Finding --------------------------------------------------------------------------------------
// Resolves a relative path a game gives ("\" counts as a separator, letter case
// is found as on a case-blind system, "*" and "?" are ordinary characters).
// Gives the simplified path of an existing file or folder, or one of the texts
// "Absolute path not allowed: ...", "Path outside the current folder not
// allowed: ..." (also when links lead the path outside the current folder) or
// "Can't find ...", which no test for a file passes.
std::string FIND_FILE_PORTABLY(const std::string& path);
// The kinds FIND_FILE_ANYCASE accepts: 1 files, 2 folders, 10 both.
// Without wildcards: path itself when it exists as that kind, else the entry of
// that kind in the same folder whose name equals the last piece without regard
// to case (the first by name when several do, with a log line), else path.
// With "*" or "?" in the name: the first entry (hidden ones included) matching
// the mask without regard to case, or path when none does.
std::string FIND_FILE_ANYCASE(const std::string& path, int32_t file_type);
// The mask a case-sensitive listing would need. Listings here match masks
// without regard to case already, so the mask is returned as it is.
std::string ANYCASE(const std::string& filename);

// ---- File names and command lines ------------------------------------------------------------------
// Removes / \ : * ? [ ] < > and every byte outside 32..127.
std::string FIXFILENAME(const std::string& filename);
// The name between double quotes, nothing inside escaped: no shell ever reads
// it, child programs get their arguments one by one.
std::string ESCAPE_FILENAME(const std::string& filename);
// A copy of ESCAPE_FILENAME's result on the general heap; the caller free()s it.
char* ESCAPE_FILENAMEC(const char* filename);
// The text after the first "://" (when present), cut before the next "/".
std::string URL_HOSTNAME(const std::string& url);
