/*   "games" : the files the server knows, and the games they make up   */
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "lsp/scan.h"
#include "lsp/text.h"

// A source file: the editor's text while it is open, else the disk's.
struct file_rec {
  std::string path;  // absolute, lexically normal
  text_rec text;
  scan_rec scan;
  bool open = false;
  int64_t version = 0;  // the editor's version while open
  bool exists = false;  // on disk (when not open)
  int64_t mtime = 0;    // of the disk's text read, nanoseconds
  off_t size = -1;
};

// A game: its main file and every file it reads.
struct game_rec {
  std::string main;                // absolute path of the main file
  std::string dir;                 // its directory
  std::string name;                // the game's name for the compiler (base name)
  std::vector<std::string> files;  // the main file first, then in reading order
};

// The workspace folders (absolute paths).
extern std::vector<std::string> workspace_folders;

// The file of path, read again from the disk when it changed there (an open
// file keeps the editor's text); null when it is neither open nor on disk.
file_rec *file_get(const std::string &path);
// An open file's text: the editor's from now on.
file_rec &file_open(const std::string &path, std::string text, int64_t version);
void file_edited(file_rec &f, std::string text, int64_t version);
void file_close(const std::string &path);
// Every open file.
std::vector<file_rec *> open_files();

// Recomputes which games there are (after the folders, or an include line,
// changed) and returns them, keyed by main file.
void games_rebuild();
const std::map<std::string, game_rec> &all_games();
// The games a file belongs to: those of the workspace that read it, or
// else a game of its own.
std::vector<const game_rec *> games_of(const std::string &path);

// A lexically normal absolute path; "file:" URIs and back.
std::string absolute_path(const std::string &path);
std::string uri_to_path(const std::string &uri);
std::string path_to_uri(const std::string &path);
