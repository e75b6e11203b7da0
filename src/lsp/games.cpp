/*   "games" : the files the server knows, and the games they make up   */
#include "lsp/games.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

std::vector<std::string> workspace_folders;

static std::map<std::string, std::unique_ptr<file_rec>> files;
static std::map<std::string, game_rec> games;
// Games made for files outside every workspace game, by main file.
static std::map<std::string, game_rec> own_games;

// A folder scan reads at most this many files (of the source kinds), looks
// at most at this many entries and goes at most this deep.
constexpr size_t SCAN_FILES = 5000;
constexpr size_t SCAN_ENTRIES = 100000;
constexpr int SCAN_DEPTH = 6;
// A file longer than this is not read for its include lines.
constexpr off_t SCAN_BYTES = 64ll << 20;

std::string absolute_path(const std::string &path) {
  fs::path p(path);
  std::error_code ec;
  if (p.is_relative()) p = fs::current_path(ec) / p;
  return p.lexically_normal().string();
}

static int hexval(char c) {
  return isdigit((unsigned char)c) ? c - '0' : isxdigit((unsigned char)c) ? (tolower(c) - 'a' + 10) : -1;
}

std::string uri_to_path(const std::string &uri) {
  std::string s = uri;
  if (s.rfind("file://", 0) == 0) s = s.substr(7);
  std::string r;
  for (size_t i = 0; i < s.size(); i++) {
    if (s[i] == '%' && i + 2 < s.size() && hexval(s[i + 1]) >= 0 && hexval(s[i + 2]) >= 0) {
      r += (char)(hexval(s[i + 1]) * 16 + hexval(s[i + 2]));
      i += 2;
    } else {
      r += s[i];
    }
  }
  return absolute_path(r);
}

std::string path_to_uri(const std::string &path) {
  static const char *hex = "0123456789ABCDEF";
  std::string r = "file://";
  for (unsigned char c : path) {
    if (isalnum(c) || strchr("/-._~", c) != nullptr) {
      r += (char)c;
    } else {
      r += '%';
      r += hex[c >> 4];
      r += hex[c & 15];
    }
  }
  return r;
}

static void read_disk(file_rec &f, const struct stat &st) {
  std::ifstream in(f.path, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  text_set(f.text, ss.str());
  scan_text(f.text, f.scan);
  f.exists = true;
  f.mtime = (int64_t)st.st_mtim.tv_sec * 1000000000 + st.st_mtim.tv_nsec;
  f.size = st.st_size;
}

// A record, once made, stays where it is (a file read again is read into
// it), so that a pointer to it outlives later look-ups.
file_rec *file_get(const std::string &path) {
  auto it = files.find(path);
  if (it != files.end() && it->second->open) return it->second.get();
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > SCAN_BYTES) {
    if (it != files.end()) it->second->exists = false;
    return nullptr;
  }
  int64_t mtime = (int64_t)st.st_mtim.tv_sec * 1000000000 + st.st_mtim.tv_nsec;
  if (it != files.end() && it->second->exists && it->second->mtime == mtime &&
      it->second->size == st.st_size)
    return it->second.get();
  if (it == files.end()) {
    it = files.emplace(path, std::make_unique<file_rec>()).first;
    it->second->path = path;
  }
  read_disk(*it->second, st);
  return it->second.get();
}

file_rec &file_open(const std::string &path, std::string text, int64_t version) {
  auto &slot = files[path];
  if (!slot) slot = std::make_unique<file_rec>();
  slot->path = path;
  slot->open = true;
  file_edited(*slot, std::move(text), version);
  return *slot;
}

void file_edited(file_rec &f, std::string text, int64_t version) {
  text_set(f.text, std::move(text));
  scan_text(f.text, f.scan);
  f.version = version;
}

void file_close(const std::string &path) {
  auto it = files.find(path);
  if (it == files.end()) return;
  // The disk's text is read again when next needed.
  it->second->open = false;
  it->second->exists = false;
}

std::vector<file_rec *> open_files() {
  std::vector<file_rec *> r;
  for (auto &[p, f] : files)
    if (f->open) r.push_back(f.get());
  return r;
}

static std::string lower_ext(const std::string &path) {
  std::string e = fs::path(path).extension().string();
  for (char &c : e) c = (char)tolower((unsigned char)c);
  return e;
}

static bool is_source_name(const std::string &path) {
  std::string e = lower_ext(path);
  return e == ".agt" || e == ".dat" || e == ".cmd" || e == ".msg" || e == ".std";
}

// The files of a game read from main, in reading order: the main file (and
// for the split form the command, message and standard message files), each
// followed by what it includes, names taken from the game's directory.
static std::vector<std::string> members(const std::string &main) {
  fs::path dir = fs::path(main).parent_path();
  std::vector<std::string> roots{main};
  if (lower_ext(main) == ".dat") {
    std::string base = fs::path(main).stem().string();
    for (const char *e : {".cmd", ".msg"}) roots.push_back((dir / (base + e)).string());
    std::string std_file = (dir / (base + ".std")).string();
    roots.push_back(file_get(std_file) != nullptr ? std_file : (dir / "agt.std").string());
  }
  std::vector<std::string> order;
  std::set<std::string> seen;
  // Depth first, as the reader follows #INCLUDE lines.
  std::vector<std::string> stack(roots.rbegin(), roots.rend());
  while (!stack.empty() && order.size() < SCAN_FILES) {
    std::string p = stack.back();
    stack.pop_back();
    if (!seen.insert(p).second) continue;
    file_rec *f = file_get(p);
    if (f == nullptr && p != main) continue;
    order.push_back(p);
    if (f == nullptr) continue;
    for (auto it = f->scan.includes.rbegin(); it != f->scan.includes.rend(); ++it)
      stack.push_back((dir / it->name).lexically_normal().string());
  }
  return order;
}

static game_rec make_game(const std::string &main) {
  game_rec g;
  g.main = main;
  g.dir = fs::path(main).parent_path().string();
  g.name = fs::path(main).stem().string();
  g.files = members(main);
  return g;
}

void games_rebuild() {
  games.clear();
  own_games.clear();
  std::vector<std::string> found;
  for (const std::string &folder : workspace_folders) {
    std::error_code ec;
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec),
        end;
    size_t seen = 0;
    for (; !ec && it != end && found.size() < SCAN_FILES && seen++ < SCAN_ENTRIES;
         it.increment(ec)) {
      std::string name = it->path().filename().string();
      if (it->is_directory(ec)) {
        if ((!name.empty() && name[0] == '.') || name == "node_modules" ||
            it.depth() >= SCAN_DEPTH)
          it.disable_recursion_pending();
        continue;
      }
      if (is_source_name(name) && it->is_regular_file(ec))
        found.push_back(it->path().lexically_normal().string());
    }
  }
  // Open files of the folders count even before they are saved.
  for (file_rec *f : open_files())
    for (const std::string &folder : workspace_folders)
      if (f->path.rfind(folder + "/", 0) == 0 && is_source_name(f->path) &&
          std::find(found.begin(), found.end(), f->path) == found.end())
        found.push_back(f->path);
  std::set<std::string> included;
  for (const std::string &p : found) {
    file_rec *f = file_get(p);
    if (f == nullptr) continue;
    fs::path dir = fs::path(p).parent_path();
    for (const include_rec &inc : f->scan.includes)
      included.insert((dir / inc.name).lexically_normal().string());
  }
  for (const std::string &p : found) {
    std::string e = lower_ext(p);
    if ((e == ".agt" && included.count(p) == 0) || e == ".dat") games[p] = make_game(p);
  }
}

const std::map<std::string, game_rec> &all_games() { return games; }

std::vector<const game_rec *> games_of(const std::string &path) {
  std::vector<const game_rec *> r;
  for (const auto &[main, g] : games)
    if (std::find(g.files.begin(), g.files.end(), path) != g.files.end()) r.push_back(&g);
  if (!r.empty()) return r;
  auto it = own_games.find(path);
  if (it == own_games.end() || it->second.files.empty() || it->second.files[0] != path)
    it = own_games.insert_or_assign(path, make_game(path)).first;
  else
    it->second = make_game(path);  // its includes may have changed
  r.push_back(&it->second);
  return r;
}
