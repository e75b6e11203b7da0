/*   "source_fixture" : game sources in a temporary directory, read line by line   */
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "diag/diag.h"
#include "filename/filename.h"
#include "gamedata/gamedata.h"
#include "source/definehook.h"
#include "source/keyword.h"
#include "source/linereader.h"
#include "source/preproc.h"
#include "source/scanner.h"
#include "source/srcfiles.h"
#include "switches/switches.h"
#include "symbol/define.h"
#include "symbol/symtab.h"
#include "../support/run_end.h"

// One delivered line: cooked text, literal text, file and line number.
struct got_line {
  std::string line, lit, file;
  long lineno;
};

class SourceTest : public ::testing::Test {
 protected:
  std::string dir;
  fc_type fc = nullptr;

  void SetUp() override {
    char tmpl[] = "/tmp/qgf_source_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    pass = 1;
    for (int16_t &n : e_cnt) n = 0;
    qgf_test::diags_to(stdout);
    gd.verflag = v_default;
    gd.bold_mode = 0;
    lr.section_code = 0;
    sw.label_whitespace = 0;
    preproc_begin_pass();
    build_keyhash();
    define_hook.directive = p_define;
    define_hook.expand_changed = expand_line_changed;
  }

  void TearDown() override {
    while (sf.fileptr > 0) popfile();
    release_lines();
    if (fc) release_file_context(&fc);
    std::filesystem::remove_all(dir);
  }

  void write(const std::string &name, const std::string &bytes) {
    std::filesystem::path p = std::filesystem::path(dir) / name;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
  }

  // Opens the game named name (relative to dir) as the driver does.
  void open(const std::string &name = "game") {
    if (fc) release_file_context(&fc);
    fc = init_file_context((dir + "/" + name).c_str(), fAGT);
    opensrc(fc);
    scanner_begin_pass();
    preproc_begin_pass();
  }

  // Lines delivered until nextline returns 0.
  static std::vector<got_line> read_lines(int raw, const char *sect = nullptr) {
    std::vector<got_line> got;
    while (nextline(raw, sect))
      got.push_back({lr.line, litline ? litline : "", srcname ? srcname : "",
                     static_cast<long>(lineno)});
    return got;
  }

  static std::vector<std::string> texts(const std::vector<got_line> &got) {
    std::vector<std::string> t;
    for (const got_line &g : got) t.push_back(g.line);
    return t;
  }

  // Cooked texts of the whole source, and the diagnostics printed meanwhile.
  std::vector<std::string> cooked(const std::string &src, int raw,
                                  std::string *out = nullptr) {
    write("game.agt", src);
    testing::internal::CaptureStdout();
    open();
    std::vector<std::string> t = texts(read_lines(raw));
    std::string printed = testing::internal::GetCapturedStdout();
    if (out)
      *out = printed;
    else
      EXPECT_EQ(printed, "");
    return t;
  }
};

// For death tests: the fatal messages go to stdout, which the death test
// does not see, so the child sends its stdout to stderr.
inline void stdout_to_stderr() {
  fflush(stdout);
  dup2(2, 1);
}
