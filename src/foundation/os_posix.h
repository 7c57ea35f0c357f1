// The operating-system layer: processes, the editor channel's transport,
// the clipboard and the other services of the system.
//
// Every failure is logged with the system's error text and reported through
// the result; nothing here shows anything to the user or throws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Records the main thread and binds the optional system services. Called once
// by LOWLEVEL_INIT before any other thread exists.
void os_init();
// True on the thread that ran os_init (or, before os_init, on no thread).
bool on_main_thread();

// The terminal that started the program went away (SIGHUP): on_hangup runs
// inside the signal handler, so it may do no more than set a lock-free
// atomic flag (the quit request, which ends the program as closing the
// window does). A SIGHUP that is ignored (nohup) stays ignored.
void on_terminal_hangup(void (*on_hangup)());
// The same for a request to end the program (SIGTERM), from a window
// manager, a session ending or a test. The flag is set the moment it comes,
// so the first tick after a long piece of work ends the program; left to
// SDL, the signal became an event read only when the backend next drained
// SDL's queue, and under a backend that never does, never.
void on_terminate_request(void (*on_terminate)());

// A text describing the running system ("Linux 6.1.0 (x86_64)"); empty when
// the system will not say. Named as the rest of the program knows it.
std::string get_windows_version();
// Always false here: no caller needs the fallbacks for that old system family.
bool is_windows_9x();

// The system's message text for an error number (errno). get_windows_error
// returns a fresh text and may be called from any thread; win_error writes
// one static buffer ("<N/A>" until first used) and is not thread-safe.
std::string get_windows_error(int code);
const char* win_error(int code);

// ---- Files and drives --------------------------------------------------------
// The kinds get_file_type reports (FILETYPEENUM).
enum FileType : int32_t {
    fileTypeNonexistent = 0,
    fileTypeFile = 1,
    fileTypeDirectory = 2,
    fileTypeOther = 3,  // a device, pipe or socket
    fileTypeError = 4,  // exists but cannot be examined
};
// The empty name is the current folder. Symbolic links are followed.
FileType get_file_type(const std::string& fname);

// This system has no drive letters: drivelist gives 0 and leaves drives alone.
// drivelabel and hasmedia accept any folder path: a readable folder has media
// and an empty label, anything else is "<not ready>".
int32_t drivelist(std::string drives[26]);
std::string drivelabel(const std::string& drive);
bool hasmedia(const std::string& drive);
bool isremovable(const std::string& drive);

// towhat true gives the owner write permission; false removes every write
// permission ("read-only"). The other permission bits are kept.
bool setwriteable(const std::string& fname, bool towhat);
// Copies source over destination (replaced whole, never written through a
// link at the destination); the copy keeps the source's permission bits.
bool copy_file_replacing(const std::string& source, const std::string& destination);

// Whole-file locks on an open descriptor. A lock is held per open file (two
// opens of one file in this process exclude each other). A lock held
// elsewhere is retried until timeout_ms has passed.
bool lock_file_for_write(int fd, int32_t timeout_ms);
bool lock_file_for_read(int fd, int32_t timeout_ms);
void unlock_file(int fd);
// Always false: nothing on this system asks whether a file is locked.
bool test_locked(const std::string& filename, bool writable);
// A file the run keeps open and locked for its whole life (its keep-alive
// file): opened or created for writing, never through a link, and locked at
// once; -1 (logged) when either fails. Closing any other descriptor of the
// file would drop an fcntl lock; these are open-file-description locks, so
// only closing this descriptor does.
int open_and_lock_file(const std::string& path);
// Closes such a file, which drops its lock.
void close_locked_file(int fd);
// Replaces the file's whole content through the descriptor, lock kept.
bool rewrite_through(int fd, const std::string& content);
// Whether another open file description holds a lock on the file: a live
// run's keep-alive file. A file that cannot be opened is not locked.
bool locked_elsewhere(const std::string& path);
// A folder, not a link to one, that belongs to this user.
bool is_own_real_folder(const std::string& path);

// The user's documents folder: $HOME/Documents when it is a writable folder,
// else $HOME when it is a folder, else "" (no home, no documents folder).
std::string os_get_documents_dir();

// A file's size for showing: "N/A", "N B", "N.N KB", "N.N MB" (see the .cpp).
std::string FILESIZE(const std::string& file);

// What tells one version of a file from another without reading it: its
// device and inode, its size and its modification and change times (ns
// since the epoch). exists is false when the file cannot be looked at.
struct FileStamp {
    bool exists = false;
    uint64_t device = 0, inode = 0;
    int64_t size = 0, modified_ns = 0, changed_ns = 0;
    bool operator==(const FileStamp&) const = default;
};
FileStamp file_stamp(const std::string& path);
// Whether any later change of the file is sure to give it another stamp: its
// last change lies further back than the coarsest step file times are kept
// in (2 s, FAT's), so a change made now cannot share its times. A file
// changed more recently may be changed again within the same step, keeping
// its size and times: what was read from it then cannot be trusted by stamp.
bool file_stamp_settled(const FileStamp& stamp);

// ---- Threads, screen, memory, documents --------------------------------------
// Thread-local storage of one pointer per key and thread. A new key reads null
// on every thread until set. tls_alloc_key gives TLS_NO_KEY when none is left.
using TLSKey = uint32_t;
constexpr TLSKey TLS_NO_KEY = 0xFFFFFFFFu;
TLSKey tls_alloc_key();
void tls_free_key(TLSKey key);
void* tls_get(TLSKey key);
void tls_set(TLSKey key, void* value);

// The desktop's work area. This layer links no windowing library, so it
// answers 0 x 0 ("unknown") and the graphics core asks the backend instead.
void os_get_screen_size(int32_t* wide, int32_t* high);

// Opens a file or web address with the desktop's default program (xdg-open,
// started from an argument vector). Empty text on success, else the reason.
std::string open_document(const std::string& filename);

// Fresh zero-filled memory of `bytes` straight from the system, for one large
// arena: a page costs nothing until first written, and the system may back the
// block with huge pages (one fault per 2 MiB instead of per 4 KiB). Null when
// refused (logged). Given back with os_unmap_memory and the same byte count.
void* os_map_memory(size_t bytes);
void os_unmap_memory(void* block, size_t bytes);

// The process's committed (virtual) memory in bytes; 0 when unknown.
int64_t memory_usage();
// "workingset=N peak workingset=N commit=N peak commit=N nonpaged=N"; empty
// when unknown.
std::string memory_usage_string();

// Waits for a byte on standard input and returns it; 0 at end of input.
int32_t READKEY();

// ---- Processes ----------------------------------------------------------------
// A started child. Owned by the caller of the start operation and released
// with cleanup_process (or wait_for_process, which always releases it).
struct ProcessInfo {
    int32_t pid = 0;
    bool finished = false;  // reaped; exitcode is valid
    bool killed = false;    // ended by kill_process
    int32_t exitcode = 0;
};
using ProcessHandle = ProcessInfo*;

// Where a child's standard streams go. A descriptor (>= 0) is handed over as
// it is; a path is opened for the child (stdin for reading, the others created
// or truncated for writing); with neither, stdin reads /dev/null unless
// inherit_stdin is set, and stdout/stderr are the player's own.
struct ChildStreams {
    int stdin_fd = -1, stdout_fd = -1, stderr_fd = -1;
    std::string stdin_path, stdout_path, stderr_path;
    bool inherit_stdin = false;
};

// Starts program with the argument vector args (not including the program
// itself). A program name without "/" is searched on PATH. No shell takes part:
// every argument reaches the child exactly as given. The child keeps no
// descriptor of the player's beyond its three standard streams; environment
// and current folder are the player's. waitable and graphical have no effect.
// Null on failure (logged).
ProcessHandle open_process(const std::string& program, const std::vector<std::string>& args,
                           bool waitable, bool graphical, const ChildStreams* io = nullptr);
// As open_process, but the child shares the player's terminal (all three
// streams), so that the user can follow a helper's progress there.
ProcessHandle open_console_process(const std::string& program,
                                   const std::vector<std::string>& args);
// True while the process runs. Once it has ended, its exit code is stored in
// *exitcode when that is not null (a killed process gives 1, a process ended
// by another signal 128 + the signal's number). Null gives false.
bool process_running(ProcessHandle process, int32_t* exitcode);
// Waits up to timeoutms for the process: its exit code, or -2 when it still
// ran (it is then killed). Either way the handle is released and process is
// set to null. A null process gives -1.
int32_t wait_for_process(ProcessHandle& process, int32_t timeoutms);
// Ends the process by force and waits up to 500 ms for it to go.
void kill_process(ProcessHandle process);
// Releases the handle and nulls the variable. A child still running is left
// running; it is reaped later so that no zombie stays behind.
void cleanup_process(ProcessHandle& process);
int32_t get_process_id();
// The executable of another process: empty when there is no such process (or
// it has already ended), "<unknown>" when the system will not say.
std::string get_process_path(int32_t pid);

// ---- Helper programs ------------------------------------------------------------
// Runs cmd (cmd[0] the program, searched on PATH without a "/", the rest its
// arguments) from an argument vector: no shell reads any of it, so a word
// holding quotes, ";" or "$(...)" reaches the program as one argument. Waits
// at most timeout seconds (1000 * timeout ms, rounded to nearest): the exit
// code, -2 when it still ran and was killed, -1 when it could not start (or
// cmd is empty). With log_it the command line is logged first.
int32_t SAFE_SHELL(const std::vector<std::string>& cmd, double timeout, bool log_it);
// The full path of the helper program appname (a name without folder), or ""
// when there is none: an executable file of that name beside the program, in
// a "support" folder (beside the program, then in SETTINGS_DIR), then in the
// absolute folders of PATH, in that order. Nothing is ever downloaded:
// try_install and download_url change nothing, the answer is the same.
std::string FIND_HELPER_APP(const std::string& appname, bool try_install = false,
                            const std::string& download_url = "");
// The same search without the program's own folder (FIND_HELPER_APP looked there).
std::string FIND_WINDOWS_HELPER_APP(const std::string& appname, bool try_install = false,
                                    const std::string& download_url = "");
// The "support" folder beside the program, made when missing; when it cannot
// be, the one in SETTINGS_DIR; when neither, "" after an error screen.
std::string FIND_SUPPORT_DIR();
// Runs cmd as SAFE_SHELL does, for at most 5 seconds, with its standard output
// (and its standard error, unless stderr_s comes in as "<ignore>") caught in
// new files of TMPDIR and read back into the strings (each line without
// trailing spaces and ended by a line feed). The exit code, -4445 when the
// error capture went missing, plus 4000 when the output capture did. A failure
// or any error output is logged: "safe_shell(" + the command unless log_it
// already logged it + ")=" + the code + " stderr:" + the errors.
int32_t RUN_AND_GET_OUTPUT(const std::vector<std::string>& cmd, std::string& stdout_s,
                           std::string& stderr_s, bool log_it = false);
// Runs the helper app with args on the player's terminal and keeps the screen
// alive (one tick of 400 ms at a time, through helperapp_hooks) until it ends
// or the user cancels. "" when it ended with exit code 0; else "User
// cancelled." (the helper is killed), "Could not run " + app, or the name
// without folder + " reported failure, errorcode " + the code.
std::string SPAWN_AND_WAIT(const std::string& app, const std::vector<std::string>& args);
// Fetches url into destdir (as forcefilename when given) with wget, else curl,
// each found by FIND_HELPER_APP and run by SPAWN_AND_WAIT. Nothing in the
// player calls it (no helper is installed by download).
bool DOWNLOAD_FILE(const std::string& url, const std::string& destdir,
                   const std::string& forcefilename = "");
// Opens an address or document with the desktop's default program; a failure
// is shown ("Couldn't open " + url + ": " + the reason) and gives false.
bool OPEN_URL(const std::string& url);
// What to tell the user when the helper appname (or a space-separated pair of
// names, either of which would do) is missing.
std::string MISSING_HELPER_MESSAGE(const std::string& appname);
// Where MISSING_HELPER_MESSAGE sends users who lack madplay or oggenc.
extern std::string MADPLAY_OGGENC_URL;

// What SPAWN_AND_WAIT needs of the screen and the keyboard, installed by the
// menus' floor at start-up. Null members do nothing (a tick then only sleeps).
struct HelperAppHooks {
    // The graphics backend's name: "console" runs the helper through SAFE_SHELL.
    std::string (*gfx_backend_name)() = nullptr;
    void (*clear_console)() = nullptr;
    // After the console run: the main page cleared in the UI background, shown.
    void (*show_cleared_page)() = nullptr;
    void (*wait_for_key_release)() = nullptr;
    // A tick of ms milliseconds starts and the input is read; true when the
    // cancel control was pressed (or repeats).
    bool (*begin_tick)(int ms) = nullptr;
    // Reads the input once more (after a cancel).
    void (*read_input)() = nullptr;
    // The wait box: "Please wait, running " + app + dots dots padded to 5,
    // then "Press ESC to cancel", shown.
    void (*draw_wait)(const std::string& app, int dots) = nullptr;
    // Waits for the tick's end.
    void (*end_tick)() = nullptr;
};
extern HelperAppHooks helperapp_hooks;

// ---- The editor channel ---------------------------------------------------------
// A Unix-domain stream socket whose path is the channel's name. Messages are
// lines of bytes ended by one line feed. Bytes arrive by non-blocking raw reads
// into the channel's own buffer, which is split into lines there.
struct NAMEDPIPEINFO {
    int FH = -1;         // the connected socket (reading and writing)
    int listen_fd = -1;  // server end only: the listening socket
    bool HASCONNECTED = false;
    std::string socket_path;  // server end only: removed again on close
    std::string inbuf;        // received bytes not yet returned as lines
};
// Null when closed. Callers keep the pointer in a variable of their own and
// pass it by reference, so that a failing operation can close it.
using IPCChannel = NAMEDPIPEINFO*;

// Connects to the socket chan_name. The other end must belong to this user.
bool channel_open_client(IPCChannel& channel, const std::string& chan_name);
// Writes all buflen bytes, blocking until written. A failure logs
// "channel_write error (closing) ..." and closes the channel.
bool channel_write(IPCChannel& channel, const void* buf, size_t buflen);
// The line's bytes and one line feed, in one write.
bool channel_write_line(IPCChannel& channel, const std::string& buf);
// true when a line (without its line feed; a carriage return before it is kept)
// was read into line_in, which is emptied first. Never waits when nothing has
// arrived, but once part of a line is there it waits for the rest. A read
// error or the peer's end closes the channel.
bool channel_input_line(IPCChannel& channel, std::string& line_in);
// Releases the channel and nulls the variable; a closed channel stays closed.
void channel_close(IPCChannel& channel);

// The server end: creates the socket chan_name (owner-only) and listens for
// one client; a client already waiting is accepted at once.
bool channel_open_server(IPCChannel& channel, const std::string& chan_name);
// Waits up to timeout_ms for a client of this user to connect.
bool channel_wait_for_client_connection(IPCChannel& channel, int32_t timeout_ms);
// Starts program with its standard input and output on a new channel (a
// connected socket pair) stored in iopipe.
ProcessHandle open_piped_process(const std::string& program, const std::vector<std::string>& args,
                                 IPCChannel& iopipe);
// Whether a peer of this user id may use the channel: only the player's own user.
bool channel_peer_uid_allowed(uint32_t peer_uid);

// ---- Clipboard -------------------------------------------------------------------
// Texts are UTF-8. The X11 clipboard is used through xclip or xsel when one is
// in an absolute folder on PATH and a display is set; otherwise the clipboard
// lives in this process.
// hWindow is accepted for the backends' sake and not used.
// 0 on success, -1 on failure (not UTF-8, or the helper failed).
int WIN_SetClipboardText(void* hWindow, const char* text);
// The clipboard's text; empty when it holds none or cannot be read.
std::string WIN_GetClipboardText(void* hWindow);
bool WIN_HasClipboardText(void* hWindow);
// Logs prefix + ": " + the last error's text (errno) and gives -1.
int WIN_SetError(const char* prefix);

// ---- A minimal HTTP/1.1 client ---------------------------------------------------
// One request per call over a plain TCP connection; the whole response is read
// until the server closes. Connecting, each wait to send more and each wait for
// more of the response give up after HTTP_TIMEOUT_MS (30 s; tests shorten it).
extern int32_t HTTP_TIMEOUT_MS;
struct HTTPRequest {
    bool failed = false;
    bool started = false;
    std::string response;  // the whole response as received
    std::string body;      // what follows the first blank line
    size_t body_len = 0;
    int32_t status = 0;
    std::string statusmsg;  // at most 63 characters
};
void HTTP_Request_init(HTTPRequest* req);
void HTTP_Request_destroy(HTTPRequest* req);
// url is "http://server[:port][/path]" (the "http://" may be left off). data may
// be null; with datalen > 0 a Content-Length header and the data are sent.
void HTTP_request(HTTPRequest* req, const std::string& url, const std::string& verb,
                  const void* data, size_t datalen);
