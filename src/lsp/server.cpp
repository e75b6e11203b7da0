/*   "server" : the language server's state and its answers   */
#include "lsp/server.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <set>

#include "lsp/games.h"
#include "lsp/lang.h"
#include "lsp/rpc.h"
#include "lsp/scan.h"
#include "util/version.h"

using nlohmann::json;

// Error codes of the protocol.
constexpr int E_PARSE = -32700, E_INVALID_REQUEST = -32600, E_METHOD = -32601,
              E_PARAMS = -32602, E_INTERNAL = -32603, E_NOT_INITIALIZED = -32002,
              E_REQUEST_FAILED = -32803;

// A request that cannot be answered as asked: its code and message go back.
struct request_error {
  // Not derived from std::exception, so server_message needs a catch clause of its own for it. A
  // request gets the code and message back; the same throw from a notification is dropped, since
  // there is no id to answer.
  int code;
  std::string message;
};

namespace {
// What the compiles of one game found, and what was last published for it.
struct game_state_rec {
  // Starting at 1 while compiled starts at 0 makes a new state count as out of date, so publish
  // skips it until a first result comes in.
  uint64_t generation = 1;  // bumped by every edit of one of its files
  uint64_t compiled = 0;    // generation of the result below; 0 none yet
  bool queued = false;      // a compile of the current generation is wanted
  // A monotonic_seconds() value. schedule compares it between games, so the game edited last is
  // compiled first.
  double touched = 0;       // when last edited
  // Holds an entry, perhaps an empty array, for each source of the game after a result, plus any
  // further file the compile named.
  std::map<std::string, json> diags;  // file -> its Diagnostic array
  std::set<std::string> published;    // files last published for this game
  bool have_labels = false;
  std::vector<check_label_rec> labels;  // of the last compile that gave them
  // Kept as raw text because most edits need no labels. read_symbol_file parses it into labels at
  // the first request that asks, then empties it.
  std::string sym_text;                 // or the symbol file they are still in
  std::string label_lines;              // or the worker's lines they are still in
};
}  // namespace

static server_options_rec options;
static bool initialized = false, shutdown_seen = false, exited = false;
// Stays 1 unless an exit notification arrives after a shutdown request, so a server that stops
// because a send failed also reports failure.
static int exit_status = 1;
// Keyed by a game's main file. An entry is made when one of the game's files is first touched;
// until then the game has no compiler labels and game_labels relies on the scans alone.
static std::map<std::string, game_state_rec> states;
// The single compile slot. While it is busy, edited games wait with queued set, and
// server_worker_done starts the next one.
static worker_rec worker;
// Counts up for each compile started, so each gets its own scratch path: "/c1", then "/c2" under
// the configured directory.
static uint64_t scratch_count = 0;

void log_line(const std::string &s) { fprintf(stderr, "qgfc-lsp: %s\n", s.c_str()); }

void server_init(const server_options_rec &opt) { options = opt; }
worker_rec &server_worker() { return worker; }
bool server_done() { return exited; }
int server_exit_status() { return exit_status; }
void server_stop() { worker_kill(worker); }

// A failed send is taken to mean that the client is gone: it sets exited, which server_done
// reports and which also stops schedule from starting more compiles.
static void notify(const std::string &method, json params) {
  if (!rpc_send({{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}}))
    exited = true;
}

// ---------------------------------------------------------------- files --

static std::string doc_path(const json &params) {
  // at() throws a json::exception when a key is missing, which server_message turns into a "Bad
  // parameters" reply, so the handlers need no checks of their own.
  return uri_to_path(params.at("textDocument").at("uri").get<std::string>());
}

// For requests, which must answer with an error when the file cannot be had. The notification
// handlers use doc_path and deal with a missing file themselves.
static file_rec &doc_file(const json &params) {
  std::string path = doc_path(params);
  file_rec *f = file_get(path);
  if (f == nullptr) throw request_error{E_REQUEST_FAILED, "No such file: " + path};
  return *f;
}

// Every file of every game path belongs to, each once, path's own first.
static std::vector<std::string> game_files(const std::string &path) {
  // Starting the list with path itself keeps hover, references and rename working in a file that
  // belongs to no game. The search before each push keeps the order, which a set would lose.
  std::vector<std::string> r{path};
  for (const game_rec *g : games_of(path))
    for (const std::string &f : g->files)
      if (std::find(r.begin(), r.end(), f) == r.end()) r.push_back(f);
  return r;
}

// --------------------------------------------------------- diagnostics --

static json whole_line(const text_rec *t, int32_t line) {
  // The line may lie outside the text: a label without a place has line -1, and a file may have
  // shrunk since the compile. The answer is then an empty range at the start of the line, with
  // negative lines raised to 0.
  if (t == nullptr || line < 0 || line >= text_lines(*t))
    return {{"start", {{"line", std::max(line, 0)}, {"character", 0}}},
            {"end", {{"line", std::max(line, 0)}, {"character", 0}}}};
  std::string l = text_line(*t, line);
  size_t b = 0;
  while (b < l.size() && (l[b] == ' ' || l[b] == '\t')) b++;
  // A line of blanks alone would give an empty range, so it is marked over its full width instead.
  if (b == l.size()) b = 0;
  return text_range(*t, line, b, l.size());
}

// The range of a place the compiler named: its columns, else its line.
static json place_range(const std::string &file, int32_t line, int32_t column,
                        int32_t end_column) {
  // The compiler counts lines and columns from 1, the protocol from 0. With column 5 and
  // end_column 9 the range covers bytes 4 up to, not including, 8. A line of 0 or less becomes the
  // first line, and a column of 0 or less means that only the line is known.
  file_rec *f = file_get(file);
  const text_rec *t = f != nullptr ? &f->text : nullptr;
  int32_t l = line > 0 ? line - 1 : 0;
  if (column <= 0 || t == nullptr) return whole_line(t, l);
  std::string text = text_line(*t, l);
  size_t from = (size_t)column - 1, to;
  if (end_column > column) {
    to = (size_t)end_column - 1;
  } else {
    // Without an end column the mark runs to the next blank. In "  put [x]" with column 3, from is
    // 2 and to stops at 5, so "put" is marked.
    to = from;
    while (to < text.size() && text[to] != ' ' && text[to] != '\t') to++;
  }
  // The text may be shorter than what the compiler read. A start past the end falls back to the
  // whole line, and an end past it is cut to the line's length.
  if (from > text.size()) return whole_line(t, l);
  return text_range(*t, l, from, std::min(to, text.size()));
}

static json make_diagnostic(const check_diag_rec &d, const std::string &file) {
  // Maps the compiler's level to the protocol's severity, where 1 is an error, 2 a warning and 3
  // information. Level 0 gives 3, level 1 gives 2, and levels 2 and 3 both give 1; the clamp keeps
  // other values inside the table.
  static const int severity[] = {3, 2, 1, 1};
  json x = {{"range", place_range(file, d.line, d.column, d.end_column)},
            {"severity", severity[std::clamp(d.level, 0, 3)]},
            {"source", "qgfc"},
            {"message", d.message}};
  if (!d.name.empty()) x["code"] = d.name;
  if (!d.notes.empty()) {
    json rel = json::array();
    // A hint without a place of its own is about its diagnostic's.
    for (const check_note_rec &n : d.notes) {
      // Either a file or a line makes a place. A note with a line alone is in the diagnostic's
      // file, and one with a file alone takes the diagnostic's line number.
      bool own = !n.file.empty() || n.line > 0;
      std::string nf = n.file.empty() ? file : n.file;
      json where = own ? place_range(nf, n.line > 0 ? n.line : d.line, n.column, n.end_column)
                       : x["range"];
      rel.push_back({{"location", {{"uri", path_to_uri(nf)}, {"range", where}}},
                     {"message", n.message}});
    }
    x["relatedInformation"] = rel;
  }
  return x;
}

// Publishes file's diagnostics: those of every game it belongs to whose
// result is of its sources as they are now (a game still to be checked
// again adds its own when its result comes).
static void publish(const std::string &file) {
  // A publish replaces all that the client showed for the file, so the lists of all the games that
  // share it must go out together. Sending one game's list alone would wipe the others'.
  json all = json::array();
  for (auto &[main, st] : states) {
    if (st.compiled != st.generation) continue;
    auto it = st.diags.find(file);
    if (it != st.diags.end())
      for (const json &d : it->second) all.push_back(d);
  }
  json params = {{"uri", path_to_uri(file)}, {"diagnostics", all}};
  file_rec *f = file_get(file);
  // The version lets the client tell which text the ranges belong to. A file that is not open has
  // none, so the field is left out.
  if (f != nullptr && f->open) params["version"] = f->version;
  notify("textDocument/publishDiagnostics", params);
}

// operator[] creates the state on first use, with generation 1 and no result. Callers that must
// not create one use find instead.
static game_state_rec &state_of(const game_rec &g) { return states[g.main]; }

static void take_result(const std::string &main, game_state_rec &st, const check_result_rec &r) {
  // The main file of one game can also be a source of another, so games_of may return several.
  // Only the game whose main it is counts here; schedule makes the same choice.
  const game_rec *g = nullptr;
  for (const game_rec *x : games_of(main))
    if (x->main == main) g = x;
  // Begins with the files published last time. One that has no diagnostics now, or has left the
  // game, must still be sent an empty list, or its old marks would stay in the editor.
  std::set<std::string> files = st.published;
  st.diags.clear();
  if (g != nullptr)
    for (const std::string &f : g->files) {
      files.insert(f);
      st.diags[f] = json::array();
    }
  if (!r.finished) {
    // The compile itself failed: the server lives on and says so once.
    check_diag_rec d;
    d.level = 2;
    d.message = "The check of this game stopped: " + r.failure + ".";
    st.diags[main].push_back(make_diagnostic(d, main));
    files.insert(main);
  }
  for (const check_diag_rec &d : r.diags) {
    std::string file = d.file.empty() ? main : d.file;
    st.diags[file].push_back(make_diagnostic(d, file));
    files.insert(file);
  }
  // A compile that gives no labels leaves the earlier ones in place, so hover and completion keep
  // their numbers while the source has errors.
  if (r.have_labels) {
    st.have_labels = true;
    st.labels = r.labels;
    st.sym_text = r.sym_text;
    st.label_lines = r.label_lines;
  }
  st.published.clear();
  // Recorded before publishing, from the keys of diags, for the next result to clear. The loop
  // over files is wider: it also includes files that dropped out with this result. Publishing
  // comes last because publish reads the finished diags.
  for (const auto &[f, list] : st.diags) st.published.insert(f);
  for (const std::string &f : files) publish(f);
}

static void schedule();

// A game's sources changed: its result is out of date, a running compile of
// it superseded.
static void touch_games(const std::string &path) {
  // The games must be up to date by now, so callers run games_rebuild first when an edit may have
  // changed which files belong together.
  for (const game_rec *g : games_of(path)) {
    game_state_rec &st = state_of(*g);
    st.generation++;
    st.queued = true;
    st.touched = monotonic_seconds();
    // Only a compile of this same game is killed. One running for another game goes on, and the
    // edited game waits in the queue until it is done.
    if (worker_busy(worker) && worker.game == g->main) worker_kill(worker);
  }
  schedule();
}

static void schedule() {
  // Runs one compile at a time. Returning here loses nothing: queued stays set, and
  // server_worker_done calls schedule again when the worker ends.
  if (worker_busy(worker) || exited) return;
  // The most recently edited game first.
  std::string pick;
  double best = -1;
  for (auto &[main, st] : states)
    if (st.queued && st.touched > best) {
      best = st.touched;
      pick = main;
    }
  if (pick.empty()) return;
  game_state_rec &st = states[pick];
  // Cleared before the start. An edit made during the compile sets it again, so the game gets
  // another turn.
  st.queued = false;
  const game_rec *g = nullptr;
  for (const game_rec *x : games_of(pick))
    if (x->main == pick) g = x;
  if (g == nullptr) {  // no such game any more
    // pick is a copy of the key, so it outlives the erased entry, but st refers to that entry and
    // must not be used after this. The call to itself then tries the next queued game; each round
    // removes one state, so it ends.
    states.erase(pick);
    schedule();
    return;
  }
  check_request_rec req;
  req.dir = g->dir;
  req.game = g->name;
  req.qgfc = options.qgfc;
  req.scratch = options.scratch + "/c" + std::to_string(++scratch_count);
  // Hands over the editor's text of all open files, so the compile can see edits not yet saved to
  // disk.
  for (file_rec *f : open_files()) req.overlays[f->path] = f->text.bytes;
  if (!worker_start(worker, req)) {
    log_line("cannot start a compile of " + pick);
    return;
  }
  worker.game = pick;
  // Remembered so that server_worker_done can tell whether the game was edited while the compile
  // ran.
  worker.generation = st.generation;
}

void server_worker_done() {
  // Copied before worker_finish, so that nothing below depends on what that call leaves in the
  // worker.
  std::string main = worker.game;
  uint64_t generation = worker.generation;
  double took = monotonic_seconds() - worker.started;
  check_result_rec r = worker_finish(worker);
  auto it = states.find(main);
  // A result of sources edited since is never shown.
  if (it != states.end() && it->second.generation == generation) {
    double t0 = monotonic_seconds();
    // Must be set before take_result: publish leaves out each game whose compiled differs from its
    // generation, and would otherwise skip the very result being delivered.
    it->second.compiled = generation;
    take_result(main, it->second, r);
    if (options.verbose)
      log_line("checked " + main + ": " + std::to_string((int)(took * 1000)) + " ms in the worker, " +
               std::to_string((int)((monotonic_seconds() - t0) * 1000)) + " ms to publish");
  }
  schedule();
}

// ------------------------------------------------------------ labels --

namespace {
// A label of the game: its declaration and what the compiler said of it.
struct label_rec {
  std::string name, kind;
  int32_t number = -1;  // -1 unknown (no compile gave labels)
  std::string file;
  int32_t line = -1;    // 0-based
  uint32_t col = 0, end = 0;  // of the name in its declaration, when found
  bool have_cols = false;
};
}  // namespace

// A file as the symbol table names it (an included file by its formal name,
// which may lack the extension written in the #INCLUDE line) as a file of
// the game.
static std::string game_file_named(const game_rec &g, const std::string &file) {
  // An exact match is looked for in all files before extensions are ignored, so a file really
  // named "/g/rooms" wins over "/g/rooms.inc". A name that matches neither way is returned
  // unchanged.
  for (const std::string &f : g.files)
    if (f == file) return f;
  for (const std::string &f : g.files)
    if (std::filesystem::path(f).replace_extension().string() == file) return f;
  return file;
}

// The labels a compile gave, read when first needed.
static void read_symbol_file(const game_rec &g, game_state_rec &st) {
  // The worker's lines are read first and the symbol file second. When both are there and the
  // symbol file can be read, its labels replace those from the lines.
  if (!st.label_lines.empty()) {
    st.labels = read_label_lines(st.label_lines);
    st.label_lines.clear();
  }
  if (st.sym_text.empty()) return;
  json j = json::parse(st.sym_text, nullptr, false);
  // Emptied even if the parse fails, so a bad text is tried once and not at each request. In that
  // case the labels already in st stay.
  st.sym_text.clear();
  if (!j.is_object() || !j.contains("labels") || !j["labels"].is_array()) return;
  st.labels.clear();
  // A define has a text instead of a number; the special labels have no
  // place of declaration.
  for (const json &x : j["labels"]) {
    bool placed = x.contains("file") && x["file"].is_string();
    std::string file;
    if (placed) {
      std::filesystem::path p(x["file"].get<std::string>());
      // Relative paths in the symbol file count from the game's directory. Normalizing removes "."
      // and ".." parts, which lets the result be compared as a plain string with the game's file
      // names.
      file = (p.is_relative() ? std::filesystem::path(g.dir) / p : p).lexically_normal().string();
    }
    st.labels.push_back({x.value("label", ""), x.value("kind", ""),
                         x.contains("number") && x["number"].is_number() ? x["number"].get<int32_t>() : -1,
                         file, placed ? x.value("line", 0) : 0});
  }
}

// The first label written on a line, or the end.
static std::vector<occ_rec>::const_iterator occs_of_line(const scan_rec &s, int32_t line) {
  // The binary search relies on the occurrences being in line order, as scan_rec promises. When
  // the line holds no label it gives the first one after it, so callers must check the line again.
  return std::lower_bound(s.occs.begin(), s.occs.end(), line,
                          [](const occ_rec &o, int32_t l) { return o.line < l; });
}

// The labels declared in the games path belongs to: the compiler's when a
// compile gave them (with numbers), and those the files declare besides.
static std::vector<label_rec> game_labels(const std::string &path) {
  std::vector<label_rec> r;
  // Names already taken. The first entry for a name wins, so a compiler label, which has a number,
  // hides the scan's declaration of the same name, and an earlier game hides a later one.
  std::set<std::string> named;
  for (const game_rec *g : games_of(path)) {
    auto it = states.find(g->main);
    if (it == states.end()) continue;
    read_symbol_file(*g, it->second);
    for (const check_label_rec &l : it->second.labels) {
      if (!named.insert(l.name).second) continue;
      label_rec x{l.name, l.kind, l.number, game_file_named(*g, l.file), l.line - 1};
      // The compiler gives only the line, so the columns come from the scan of the present text.
      // If edits have moved the label off that line, have_cols stays false and label_location
      // marks the whole line.
      if (file_rec *f = x.file.empty() ? nullptr : file_get(x.file))
        for (auto o = occs_of_line(f->scan, x.line); o != f->scan.occs.end() && o->line == x.line; ++o)
          if (o->name == x.name) {
            x.col = o->col, x.end = o->end, x.have_cols = true;
            break;
          }
      r.push_back(x);
    }
  }
  for (const std::string &p : game_files(path)) {
    file_rec *f = file_get(p);
    if (f == nullptr) continue;
    // Adds what no compile has reported yet, such as a label typed a moment ago. The number stays
    // -1, which hover and completion leave out of their text.
    for (const occ_rec &o : f->scan.occs)
      if (o.decl && named.insert(o.name).second)
        r.push_back({o.name, o.kind, -1, p, o.line, o.col, o.end, true});
  }
  return r;
}

// The pointer leads into the caller's vector, so it is good only as long as that vector lives and
// is not changed.
static const label_rec *find_label(const std::vector<label_rec> &labels, const std::string &name) {
  for (const label_rec &l : labels)
    if (l.name == name) return &l;
  return nullptr;
}

// Whether an occurrence is a use of a label: one in a text only when it
// names a #DEFINE.
static bool counts(const occ_rec &o, const std::vector<label_rec> &labels) {
  if (!o.text) return true;
  const label_rec *l = find_label(labels, o.name);
  return l != nullptr && l->kind == "define";
}

// The label written at a position, or null.
static const occ_rec *occ_at(const file_rec &f, const json &pos,
                             const std::vector<label_rec> &labels) {
  int32_t line;
  size_t col;
  // Turns the client's position into a line and a byte column, the unit in which the scan stores
  // its occurrences.
  text_locate(f.text, pos, line, col);
  auto it = std::lower_bound(f.scan.occs.begin(), f.scan.occs.end(), line,
                             [](const occ_rec &o, int32_t l) { return o.line < l; });
  // The test is one byte wider on the left, to take in the opening bracket, and includes the end.
  // For "[lamp]" at byte 4, col is 5 and end is 9, so cursor columns 4 to 9 all find the label.
  for (; it != f.scan.occs.end() && it->line == line; ++it)
    if (col + 1 >= it->col && col <= it->end && counts(*it, labels)) return &*it;
  return nullptr;
}

static json label_location(const label_rec &l) {
  // The range gets coarser as less is known: an empty range at the line's start when the file
  // cannot be had, the name itself when its columns were found, and otherwise the whole line.
  file_rec *f = file_get(l.file);
  json range = f == nullptr ? whole_line(nullptr, l.line)
               : l.have_cols ? text_range(f->text, l.line, l.col, l.end)
                             : whole_line(&f->text, l.line);
  return {{"uri", path_to_uri(l.file)}, {"range", range}};
}

// ---------------------------------------------------------- requests --

static json initialize(const json &params) {
  const json *enc = nullptr;
  if (params.contains("capabilities") && params["capabilities"].contains("general"))
    enc = &params["capabilities"]["general"];
  // UTF-16 is the protocol's default and stays in force unless the client lists utf-8. The choice
  // is sent back in the capabilities, since both sides must count characters the same way.
  position_utf8 = false;
  if (enc != nullptr && enc->contains("positionEncodings"))
    for (const json &e : (*enc)["positionEncodings"])
      if (e == "utf-8") position_utf8 = true;
  // The newest form wins: workspaceFolders, then rootUri, then rootPath. A client may send null
  // for workspaceFolders, so the test is for an array and null falls through to the next form.
  workspace_folders.clear();
  if (params.contains("workspaceFolders") && params["workspaceFolders"].is_array()) {
    for (const json &w : params["workspaceFolders"])
      workspace_folders.push_back(uri_to_path(w.at("uri").get<std::string>()));
  } else if (params.contains("rootUri") && params["rootUri"].is_string()) {
    workspace_folders.push_back(uri_to_path(params["rootUri"].get<std::string>()));
  } else if (params.contains("rootPath") && params["rootPath"].is_string()) {
    workspace_folders.push_back(absolute_path(params["rootPath"].get<std::string>()));
  }
  // Needs the folders set above. From here on answer and notification accept other messages; the
  // client's later "initialized" notification is not waited for.
  games_rebuild();
  initialized = true;
  return {{"capabilities",
           {{"positionEncoding", position_utf8 ? "utf-8" : "utf-16"},
            {"textDocumentSync",
             {{"openClose", true}, {"change", 2}, {"save", {{"includeText", false}}}}},
            {"documentSymbolProvider", true},
            {"foldingRangeProvider", true},
            {"hoverProvider", true},
            {"completionProvider", {{"triggerCharacters", {"["}}}},
            {"definitionProvider", true},
            {"referencesProvider", true},
            {"workspaceSymbolProvider", true},
            {"renameProvider", {{"prepareProvider", true}}},
            {"workspace",
             {{"workspaceFolders", {{"supported", true}, {"changeNotifications", true}}}}}}},
          {"serverInfo", {{"name", "qgfc-lsp"}, {"version", program_version}}}};
}

static void did_open(const json &params) {
  const json &d = params.at("textDocument");
  std::string path = uri_to_path(d.at("uri").get<std::string>());
  file_open(path, d.at("text").get<std::string>(), d.value("version", 0));
  // Must follow file_open, so that the games are worked out from the editor's text, and come
  // before touch_games, which looks up the games of path.
  games_rebuild();
  touch_games(path);
}

static std::vector<std::string> include_names(const file_rec &f) {
  std::vector<std::string> v;
  for (const include_rec &i : f.scan.includes) v.push_back(i.name);
  return v;
}

static void did_change(const json &params) {
  std::string path = doc_path(params);
  file_rec *f = file_get(path);
  if (f == nullptr || !f->open) return;
  // Each change's range is in the text the changes before it left; the
  // first one's in the text the file has.
  std::string text = f->text.bytes;
  text_rec scratch;
  // The first change can use the line table the file already has, so the usual edit of one change
  // needs no second table. After each change the pointer is cleared, and the next change, if there
  // is one, rebuilds the table from the new text.
  const text_rec *lines = &f->text;
  for (const json &c : params.at("contentChanges")) {
    if (lines == nullptr) {
      text_set(scratch, text);
      lines = &scratch;
    }
    // A change without a range replaces the whole text; what earlier changes in the same message
    // did is dropped.
    if (!c.contains("range")) {
      text = c.at("text").get<std::string>();
    } else {
      size_t from = text_offset(*lines, c["range"]["start"]);
      size_t to = text_offset(*lines, c["range"]["end"]);
      if (to < from) std::swap(from, to);
      text.replace(from, to - from, c.at("text").get<std::string>());
    }
    lines = nullptr;
  }
  // Taken before file_edited, which changes the file's text and scan. Rebuilding the games for
  // each keystroke would be wasteful, so it is done only when the list of included names, order
  // included, differs.
  std::vector<std::string> before = include_names(*f);
  file_edited(*f, std::move(text), params["textDocument"].value("version", f->version + 1));
  if (include_names(*f) != before) games_rebuild();
  touch_games(path);
}

static void did_save(const json &params) {
  games_rebuild();
  touch_games(doc_path(params));
}

static void did_close(const json &params) {
  std::string path = doc_path(params);
  file_close(path);
  games_rebuild();
  touch_games(path);  // the disk's text counts again
}

static void folders_changed(const json &params) {
  const json &e = params.at("event");
  for (const json &w : e.value("removed", json::array())) {
    std::string p = uri_to_path(w.at("uri").get<std::string>());
    // Removed folders go out before added ones come in, so a folder named in both lists ends up
    // present.
    workspace_folders.erase(std::remove(workspace_folders.begin(), workspace_folders.end(), p),
                            workspace_folders.end());
  }
  for (const json &w : e.value("added", json::array()))
    workspace_folders.push_back(uri_to_path(w.at("uri").get<std::string>()));
  games_rebuild();
  for (file_rec *f : open_files()) touch_games(f->path);
}

static void watched_changed(const json &params) {
  games_rebuild();
  for (const json &c : params.value("changes", json::array()))
    touch_games(uri_to_path(c.at("uri").get<std::string>()));
}

// The outline of a file: its sections with the labels they declare, and the
// labels declared on top-level lines.
static int symbol_kind(const std::string &kind, key_type section) {
  // Tested before the label's kind, so these sections are shown as functions whatever their head
  // declares. Calls for a single label pass IllKey and are decided by the kind alone. The numbers
  // are the protocol's SymbolKind values.
  if (section == kCommand || section == kAfter) return 12;  // Function
  if (kind == "room") return 3;                             // Namespace
  if (kind == "noun") return 19;                            // Object
  if (kind == "creature") return 5;                         // Class
  if (kind == "message") return 15;                         // String
  if (kind == "flag" || kind == "objflag") return 17;       // Boolean
  if (kind == "variable") return 13;                        // Variable
  if (kind == "counter") return 16;                         // Number
  if (kind == "define") return 14;                          // Constant
  if (kind == "prop") return 7;                             // Property
  if (kind == "question") return 24;                        // Event
  if (kind == "subroutine") return 6;                       // Method
  if (kind.empty()) return 23;                              // Struct: a section
  return 20;                                                // Key
}

static json document_symbols(const json &params) {
  file_rec &f = doc_file(params);
  const scan_rec &s = f.scan;
  json top = json::array();
  auto line_end = [&](int32_t l) { return text_line(f.text, l).size(); };
  auto occ_symbol = [&](const occ_rec &o) {
    json r = text_range(f.text, o.line, o.col, o.end);
    return json{{"name", o.name}, {"detail", o.kind}, {"kind", symbol_kind(o.kind, IllKey)},
                {"range", text_range(f.text, o.line, 0, line_end(o.line))},
                {"selectionRange", r}};
  };
  size_t oi = 0;
  // Runs one turn past the last section, with INT32_MAX as the limit, to pick up the declarations
  // that follow it.
  for (size_t si = 0; si <= s.sections.size(); si++) {
    int32_t until = si < s.sections.size() ? s.sections[si].line : INT32_MAX;
    for (; oi < s.occs.size() && s.occs[oi].line < until; oi++)
      if (s.occs[oi].decl && s.occs[oi].section < 0) top.push_back(occ_symbol(s.occs[oi]));
    if (si == s.sections.size()) break;
    const section_rec &sec = s.sections[si];
    json children = json::array();
    // The whole head line serves until a label declared on it narrows the selection to its name.
    json sel = text_range(f.text, sec.line, 0, line_end(sec.line));
    std::string kind;
    for (; oi < s.occs.size() && s.occs[oi].line <= sec.end_line; oi++) {
      const occ_rec &o = s.occs[oi];
      if (!o.decl) continue;
      if (o.line == sec.line) {
        sel = text_range(f.text, o.line, o.col, o.end);
        kind = o.kind;
      } else {
        children.push_back(occ_symbol(o));
      }
    }
    // The protocol does not allow an empty symbol name, so the choice falls from the label to the
    // rest of the head line and finally to the keyword.
    std::string name = !sec.label.empty() ? sec.label : !sec.head.empty() ? sec.head : keyword_upper(sec.key);
    json sym = {{"name", name},
                {"detail", keyword_upper(sec.key)},
                {"kind", symbol_kind(kind, sec.key)},
                {"range", {{"start", {{"line", sec.line}, {"character", 0}}},
                           {"end", text_position(f.text, sec.end_line, line_end(sec.end_line))}}},
                {"selectionRange", sel}};
    if (!children.empty()) sym["children"] = children;
    top.push_back(sym);
  }
  return top;
}

static json folding_ranges(const json &params) {
  file_rec &f = doc_file(params);
  json r = json::array();
  // A fold needs at least two lines; a section or comment that ends where it starts is left out.
  for (const section_rec &s : f.scan.sections)
    if (s.end_line > s.line) r.push_back({{"startLine", s.line}, {"endLine", s.end_line}, {"kind", "region"}});
  for (const auto &[a, b] : f.scan.comments)
    if (b > a) r.push_back({{"startLine", a}, {"endLine", b}, {"kind", "comment"}});
  return r;
}

// The word (letters, digits, "_", "-", ".") at a position: its text and bytes.
static std::string word_at_pos(const file_rec &f, const json &pos, int32_t &line, size_t &from,
                               size_t &to) {
  size_t col;
  text_locate(f.text, pos, line, col);
  std::string l = text_line(f.text, line);
  auto wc = [](char c) { return isalnum((unsigned char)c) || c == '_' || c == '#'; };
  // The column may be past the end of the line, hence the min. Both ends then grow outwards, so a
  // cursor just behind a word still finds it. "#" counts as part of a word, which lets hover see a
  // keyword written with it.
  from = to = std::min(col, l.size());
  while (from > 0 && wc(l[from - 1])) from--;
  while (to < l.size() && wc(l[to])) to++;
  return l.substr(from, to - from);
}

static json markdown(const std::string &s) { return {{"kind", "markdown"}, {"value", s}}; }

static json hover(const json &params) {
  file_rec &f = doc_file(params);
  std::vector<label_rec> labels = game_labels(f.path);
  // Tries three readings in turn: a label, then a token, then a keyword. A null result tells the
  // client that there is nothing to show.
  if (const occ_rec *o = occ_at(f, params.at("position"), labels)) {
    const label_rec *l = find_label(labels, o->name);
    json range = text_range(f.text, o->line, o->col, o->end);
    if (l == nullptr)
      return {{"contents", markdown("`[" + o->name + "]`: not declared")}, {"range", range}};
    std::string s = "`[" + l->name + "]`: " + l->kind;
    if (l->number >= 0) {
      s += ' ';
      s += std::to_string(l->number);
    }
    std::string rel = std::filesystem::path(l->file).filename().string();
    if (l->file.empty()) s += "\n\nknown to the compiler without a declaration";
    else s += "\n\ndeclared in " + rel + " line " + std::to_string(l->line + 1);
    // What the player sees of it: a room's name, a noun's short
    // description, a message's first line.
    if (file_rec *df = file_get(l->file)) {
      int32_t si = section_at(df->scan, l->line);
      if (si >= 0) {
        const section_rec &sec = df->scan.sections[(size_t)si];
        // Only a label declared by the section's own head line gets this text. A label declared
        // further down in a room would otherwise be shown with the room's name.
        if (sec.line == l->line && sec.name_line >= 0) {
          std::string t = text_line(df->text, sec.name_line);
          size_t b = t.find_first_not_of(" \t");
          if (b != std::string::npos) s += "\n\n" + t.substr(b);
        }
      }
    }
    return {{"contents", markdown(s)}, {"range", range}};
  }
  int32_t line;
  size_t from, to;
  std::string w = word_at_pos(f, params.at("position"), line, from, to);
  if (w.empty()) return nullptr;
  json range = text_range(f.text, line, from, to);
  int code;
  if (const opdef *d = token_named(w, code)) {
    std::string s = "```\n" + token_signature(*d) + "\n```\n" + token_class(code) + ", code " +
                    std::to_string(code);
    return {{"contents", markdown(s)}, {"range", range}};
  }
  // Keywords are looked up without the "#", but the answer shows it again when it was written, so
  // the title matches the source.
  std::string bare = w[0] == '#' ? w.substr(1) : w;
  key_type k = keyword_of(bare);
  if (k != IllKey)
    if (const char *text = keyword_description(k))
      return {{"contents", markdown("**" + (w[0] == '#' ? "#" : std::string()) + keyword_upper(k) + "**: " + text)},
              {"range", range}};
  return nullptr;
}

static json definition(const json &params) {
  file_rec &f = doc_file(params);
  std::vector<label_rec> labels = game_labels(f.path);
  const occ_rec *o = occ_at(f, params.at("position"), labels);
  if (o == nullptr) return nullptr;
  const label_rec *l = find_label(labels, o->name);
  if (l == nullptr || l->file.empty()) return nullptr;
  return json::array({label_location(*l)});
}

static json references(const json &params) {
  file_rec &f = doc_file(params);
  std::vector<label_rec> labels = game_labels(f.path);
  const occ_rec *o = occ_at(f, params.at("position"), labels);
  if (o == nullptr) return nullptr;
  std::string name = o->name;
  // A client that leaves out the context gets the declaration too. Uses inside texts go through
  // counts, so they are listed only for a define.
  bool with_decl = params.value("context", json::object()).value("includeDeclaration", true);
  json r = json::array();
  for (const std::string &p : game_files(f.path)) {
    file_rec *g = file_get(p);
    if (g == nullptr) continue;
    for (const occ_rec &x : g->scan.occs)
      if (x.name == name && (with_decl || !x.decl) && counts(x, labels))
        r.push_back({{"uri", path_to_uri(p)}, {"range", text_range(g->text, x.line, x.col, x.end)}});
  }
  return r;
}

static json workspace_symbols(const json &params) {
  std::string q = label_normal(params.value("query", ""));
  json r = json::array();
  // Files shared by several games, and open files that are also in a game, would give the same
  // label more than once. File and name together form the key, so equal names declared in
  // different files both stay.
  std::set<std::string> seen;
  std::vector<std::string> mains;
  for (const auto &[main, g] : all_games()) mains.push_back(main);
  // Open files are added because one that belongs to no game would not be reached through the game
  // list.
  for (file_rec *f : open_files()) mains.push_back(f->path);
  for (const std::string &m : mains)
    for (const label_rec &l : game_labels(m)) {
      // The query was folded like the names, so letter case does not matter. An empty query is
      // found in each name and lists them all, up to the limit below. Labels without a file are
      // skipped, as there is no place to go to.
      if (l.name.find(q) == std::string::npos || l.file.empty()) continue;
      if (!seen.insert(l.file + "\n" + l.name).second) continue;
      r.push_back({{"name", l.name}, {"kind", symbol_kind(l.kind, IllKey)},
                   {"containerName", l.kind}, {"location", label_location(l)}});
      if (r.size() >= 2000) return r;
    }
  return r;
}

// --------------------------------------------------------- completion --

static json completion_item(const std::string &label, int kind, const std::string &detail,
                            const std::string &sort) {
  // The client orders by sortText, so the prefix groups the items and the label orders them inside
  // a group: "0[lamp]" comes before "1[hall]".
  json x = {{"label", label}, {"kind", kind}, {"sortText", sort + label}};
  if (!detail.empty()) x["detail"] = detail;
  return x;
}

static json complete(const json &params) {
  file_rec &f = doc_file(params);
  int32_t line;
  size_t col;
  text_locate(f.text, params.at("position"), line, col);
  // Cut at the cursor, so what stands to its right has no say in what is offered.
  std::string l = text_line(f.text, line).substr(0, col);
  json items = json::array();
  int32_t si = section_at(f.scan, line);
  const section_rec *sec = si >= 0 ? &f.scan.sections[(size_t)si] : nullptr;
  bool in_head = sec != nullptr && sec->line == line;
  if (in_head) sec = nullptr;  // a head line is a top-level line
  // A found end line is outside the body again. An unclosed section reaches to the file's last
  // line, and that line is still body, hence the test of closed.
  if (sec != nullptr && sec->end_line == line && sec->closed) sec = nullptr;
  if (sec != nullptr && is_text_section(sec->key)) return items;

  // The words before the cursor; the last one is being written unless the
  // line ends in a blank.
  std::vector<std::string> words;
  {
    size_t i = 0;
    while (i < l.size()) {
      while (i < l.size() && (l[i] == ' ' || l[i] == '\t')) i++;
      size_t b = i;
      if (i < l.size() && l[i] == '[') {
        // A bracketed label is one word even with blanks in it: "go [old lamp] x" gives "go",
        // "[old lamp]" and "x". Without a closing bracket the word runs to the cursor.
        size_t e = l.find(']', i);
        i = e == std::string::npos ? l.size() : e + 1;
      } else {
        while (i < l.size() && l[i] != ' ' && l[i] != '\t') i++;
      }
      if (i > b) words.push_back(l.substr(b, i - b));
    }
  }
  bool fresh = l.empty() || l.back() == ' ' || l.back() == '\t';
  std::vector<std::string> done = words;  // the complete words
  // For "get [la" done is {"get"} and partial is "[la". After "get " the line ends in a blank, so
  // "get" is complete and partial is empty.
  if (!fresh && !done.empty()) done.pop_back();
  std::string partial = fresh || words.empty() ? "" : words.back();

  auto keyword_items = [&](const std::vector<key_type> &keys) {
    for (key_type k : keys) {
      const char *d = keyword_description(k);
      items.push_back(completion_item(keyword_upper(k), 14, d ? d : "", "1"));
    }
  };
  // Labels of the kinds given, those of the first kind first.
  auto label_items = [&](const std::vector<std::string> &kinds) {
    if (kinds.empty()) return;
    // The edit replaces the part already typed, bracket included. With "get [la" col is 7 and
    // partial has 3 bytes, so start is 4 and "[la" becomes "[lamp]". A partial word that does not
    // begin with a bracket is left alone.
    size_t start = col - (partial.size() <= col ? partial.size() : 0);
    if (!partial.empty() && partial[0] != '[') start = col;  // after a word: insert only
    for (const label_rec &lab : game_labels(f.path)) {
      auto k = std::find(kinds.begin(), kinds.end(), lab.kind);
      if (k == kinds.end()) continue;
      std::string text = "[" + lab.name + "]";
      std::string detail = lab.kind;
      if (lab.number >= 0) {
        detail += ' ';
        detail += std::to_string(lab.number);
      }
      json item = completion_item(text, 6, detail, std::to_string(k - kinds.begin()));
      // The client filters on what stands in the replaced range, which may begin with "[", so the
      // filter text needs the bracket too.
      item["filterText"] = text;
      item["textEdit"] = {{"range", {{"start", text_position(f.text, line, start)},
                                     {"end", text_position(f.text, line, col)}}},
                          {"newText", text}};
      items.push_back(item);
    }
  };

  if (sec == nullptr) {
    if (done.empty()) {
      keyword_items(top_level_keywords());
    } else {
      // The first word decides which kinds of label fit. IllKey stands for a line outside a
      // section; inside a room, noun or creature the section's key is passed instead.
      key_type k = keyword_of(done[0]);
      label_items(keyword_kinds(k, IllKey));
    }
    return items;
  }
  if (sec->key == kRoom || sec->key == kNoun || sec->key == kCreature) {
    if (done.empty()) {
      keyword_items(attribute_keywords(sec->key));
    } else {
      key_type k = keyword_of(done[0]);
      label_items(keyword_kinds(k, sec->key));
    }
    return items;
  }
  if (sec->key == kCommand || sec->key == kAfter) {
    // [number] [NOT|OR] token args...
    size_t i = 0;
    // Skips the optional number and then NOT or OR in any letter case, so that i stands on the
    // token. If the words run out on the way, the token itself is what comes next and all tokens
    // are offered.
    if (i < done.size() && isdigit((unsigned char)done[i][0])) i++;
    while (i < done.size() && (strcasecmp(done[i].c_str(), "not") == 0 ||
                               strcasecmp(done[i].c_str(), "or") == 0))
      i++;
    if (i >= done.size()) {
      for (const token_entry_rec &t : all_tokens()) {
        std::string sig = token_signature(*t.def);
        std::string detail = sig.size() > strlen(t.def->opcode) ? sig.substr(strlen(t.def->opcode) + 1) : "";
        items.push_back(completion_item(t.def->opcode, 3, detail, "1"));
      }
      return items;
    }
    int code;
    const opdef *d = token_named(done[i], code);
    if (d == nullptr) return items;
    // Words after the token that are complete. For a line with NOT, a token and one finished
    // label, done has 3 words and i is 1, so arg is 1 and the kinds of the second argument are
    // offered. Once all arguments are there, nothing is.
    size_t arg = done.size() - i - 1;  // arguments complete so far
    if ((int)arg < d->argnum) label_items(kinds_admitted(arg == 0 ? d->arg1 : d->arg2));
    return items;
  }
  return items;
}

// ------------------------------------------------------------- rename --

static bool special_label(const std::string &name) { return name.rfind("qgfc:", 0) == 0; }

static json prepare_rename(const json &params) {
  file_rec &f = doc_file(params);
  std::vector<label_rec> labels = game_labels(f.path);
  const occ_rec *o = occ_at(f, params.at("position"), labels);
  // Makes the same test as rename, so the editor refuses before it asks the user for a new name.
  if (o == nullptr || special_label(o->name) || find_label(labels, o->name) == nullptr)
    throw request_error{E_REQUEST_FAILED, "Only a declared label can be renamed."};
  std::string l = text_line(f.text, o->line);
  return {{"range", text_range(f.text, o->line, o->col, o->end)},
          {"placeholder", l.substr(o->col, o->end - o->col)}};
}

static json rename(const json &params) {
  file_rec &f = doc_file(params);
  std::vector<label_rec> labels = game_labels(f.path);
  const occ_rec *o = occ_at(f, params.at("position"), labels);
  if (o == nullptr || special_label(o->name) || find_label(labels, o->name) == nullptr)
    throw request_error{E_REQUEST_FAILED, "Only a declared label can be renamed."};
  // Copied, since the name of the label is compared with every occurrence below, while name holds
  // the new spelling.
  std::string old = o->name;
  std::string name = params.at("newName").get<std::string>();
  // Accepts the new name with or without brackets: "[Brass Lamp]" becomes "Brass Lamp". The ranges
  // edited below leave the brackets out, so keeping them here would double them.
  if (name.size() >= 2 && name.front() == '[' && name.back() == ']') name = name.substr(1, name.size() - 2);
  bool bad = name.empty() || name.front() == ' ' || name.back() == ' ' || special_label(label_normal(name));
  // Read as unsigned char so that the bytes of non-ASCII letters, 128 and up, are not taken for
  // negative numbers below 32.
  for (unsigned char c : name)
    if (c < 32 || c == 127 || c == '[' || c == ']' || c == '"') bad = true;
  if (bad)
    throw request_error{E_REQUEST_FAILED, "'" + name + "' is not a valid label: a label is a name without brackets, quotes, control characters or blanks at its ends."};
  std::string norm = label_normal(name);
  // Comparing with the old name first allows a change of letter case only, such as "lamp" to
  // "Lamp", where the normal form is the same and already declared.
  if (norm != old && find_label(labels, norm) != nullptr)
    throw request_error{E_REQUEST_FAILED, "The label [" + norm + "] is already declared."};
  json changes = json::object();
  for (const std::string &p : game_files(f.path)) {
    file_rec *g = file_get(p);
    if (g == nullptr) continue;
    json edits = json::array();
    // Covers declarations and uses alike, in each file of each game that shares this one. The
    // spelling goes in as typed, not folded. For a label that is not a define, the same words
    // inside a text are left as they are.
    for (const occ_rec &x : g->scan.occs)
      if (x.name == old && counts(x, labels))
        edits.push_back({{"range", text_range(g->text, x.line, x.col, x.end)}, {"newText", name}});
    if (!edits.empty()) changes[path_to_uri(p)] = edits;
  }
  return {{"changes", changes}};
}

// ------------------------------------------------------------ dispatch --

static json answer(const std::string &method, const json &params) {
  if (method == "initialize") return initialize(params);
  if (!initialized) throw request_error{E_NOT_INITIALIZED, "The server is not initialized."};
  // Placed before the test of shutdown_seen, so a repeated shutdown still gets its null result,
  // while other requests after it are refused.
  if (method == "shutdown") {
    shutdown_seen = true;
    worker_kill(worker);
    return nullptr;
  }
  if (shutdown_seen) throw request_error{E_INVALID_REQUEST, "The server is shutting down."};
  if (method == "textDocument/documentSymbol") return document_symbols(params);
  if (method == "textDocument/foldingRange") return folding_ranges(params);
  if (method == "textDocument/hover") return hover(params);
  if (method == "textDocument/completion") return complete(params);
  if (method == "textDocument/definition") return definition(params);
  if (method == "textDocument/references") return references(params);
  if (method == "textDocument/prepareRename") return prepare_rename(params);
  if (method == "textDocument/rename") return rename(params);
  if (method == "workspace/symbol") return workspace_symbols(params);
  throw request_error{E_METHOD, "Unknown method " + method + "."};
}

static void notification(const std::string &method, const json &params) {
  // Handled before the test below, because exit must work even before initialize and after
  // shutdown. The protocol asks for status 0 only when a shutdown request came first.
  if (method == "exit") {
    exit_status = shutdown_seen ? 0 : 1;
    exited = true;
    return;
  }
  // A notification cannot be answered, so one that comes too early or too late is dropped in
  // silence, as are unknown methods.
  if (!initialized || shutdown_seen) return;
  if (method == "textDocument/didOpen") did_open(params);
  else if (method == "textDocument/didChange") did_change(params);
  else if (method == "textDocument/didSave") did_save(params);
  else if (method == "textDocument/didClose") did_close(params);
  else if (method == "workspace/didChangeWorkspaceFolders") folders_changed(params);
  else if (method == "workspace/didChangeWatchedFiles") watched_changed(params);
}

static void reply_error(const json &id, int code, const std::string &message) {
  if (!rpc_send({{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}}))
    exited = true;
}

void server_message(const std::string &body) {
  double t0 = monotonic_seconds();
  json msg = json::parse(body, nullptr, false);
  if (msg.is_discarded() || !msg.is_object()) {
    // The id cannot be known here, so the error goes out with a null id, as JSON-RPC prescribes.
    reply_error(nullptr, E_PARSE, "The message is not JSON.");
    return;
  }
  if (!msg.contains("method")) return;  // a response to nothing we asked
  std::string method = msg["method"].is_string() ? msg["method"].get<std::string>() : "";
  json params = msg.value("params", json::object());
  // In JSON-RPC the id is what makes a message a request. Without one no reply may be sent, not
  // even for an error, so the handlers below log or stay silent.
  bool request = msg.contains("id");
  // The work is done in the destructor, so the time is logged on each way out of the function,
  // exceptions and the early return included. It holds a reference to method, which is declared
  // before it and therefore outlives it.
  struct timing_rec {  // logs the message and the time it took when done
    const std::string &method;
    double t0;
    ~timing_rec() {
      if (options.verbose)
        log_line("<- " + method + " (" + std::to_string((int)((monotonic_seconds() - t0) * 1000)) + " ms)");
    }
  } timing{method, t0};
  try {
    if (!request) {
      notification(method, params);
      return;
    }
    json result = answer(method, params);
    if (!rpc_send({{"jsonrpc", "2.0"}, {"id", msg["id"]}, {"result", result}})) exited = true;
  } catch (const request_error &e) {
    // This clause and the next two go from the particular to the general. json::exception is
    // itself a std::exception, so it must come first for wrong parameters to be reported as
    // E_PARAMS and not as an internal error.
    if (request) reply_error(msg["id"], e.code, e.message);
  } catch (const json::exception &e) {
    if (request) reply_error(msg["id"], E_PARAMS, std::string("Bad parameters: ") + e.what());
    else log_line("bad parameters of " + method + ": " + e.what());
  } catch (const std::exception &e) {
    if (request) reply_error(msg["id"], E_INTERNAL, e.what());
    else log_line(method + ": " + e.what());
  }
}
