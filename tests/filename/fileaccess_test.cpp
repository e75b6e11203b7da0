/*   "fileaccess_test" : opening files by context, positioned access   */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "filename/fileaccess.h"
#include "util/memory.h"
#include "../support/run_end.h"

namespace {

// A scratch directory per test, removed with its files afterwards.
struct FileAccess : testing::Test {
  // Ends in a slash, added in SetUp, so a test makes a full name simply by appending a file name
  // to it.
  std::string dir;
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char tmpl[] = "/tmp/qgf_fa_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = std::string(tmpl) + "/";
  }
  void TearDown() override {
    std::string cmd = "rm -rf '" + dir + "'";
    ASSERT_EQ(system(cmd.c_str()), 0);
  }
  // The ASSERT_NE in here returns from put alone, not from the test that called it. Binary mode
  // writes the bytes exactly as given.
  void put(const std::string &name, const std::string &text) {
    FILE *f = fopen((dir + name).c_str(), "wb");
    ASSERT_NE(f, nullptr) << name;
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
  }
  // First line of whatever findread opens, or "(none)".
  std::string opened(const std::string &name, filetype base, filetype ft) {
    // The context is parsed under base while the file is looked up as ft, so the two can differ.
    // The context is released before the read; only the stream is needed from there on.
    fc_type fc = init_file_context((dir + name).c_str(), base);
    genfile f = findread(fc, ft);
    release_file_context(&fc);
    if (f == nullptr) return "(none)";
    char buf[64] = "";
    // An empty file gives "", which stays distinct from the "(none)" of a failed open.
    if (fgets(buf, sizeof buf, f) == nullptr) buf[0] = '\0';
    readclose(f);
    return buf;
  }
};

// Each file holds its own name, so the first line that comes back tells which of the neighbouring
// names was chosen.
TEST_F(FileAccess, NameFormsForReading) {
  put("castle.agt", "castle.agt");
  put("castle.txt", "castle.txt");
  put("castle.txt.agt", "castle.txt.agt");
  put("out.qgf", "out.qgf");
  put("rooms.agt", "rooms.agt");
  put("agt.std", "agt.std");
  put("bare", "bare");
  // The only match for "sub" is this directory, so that case fails unless directories are passed
  // over.
  mkdir((dir + "sub.agt").c_str(), 0755);
  // The type asked for decides what is added. Under fAGT the ending .txt is not a known extension
  // and stays part of the name: asking for fAGT then opens castle.txt.agt, asking for fNONE opens
  // castle.txt as written. fAGT_STD ignores the name and opens agt.std in the same directory.
  struct {
    const char *name;
    filetype base, ft;
    const char *want;
  } cases[] = {
      {"castle", fAGT, fAGT, "castle.agt"},
      {"castle.agt", fAGT, fAGT, "castle.agt"},
      {"castle.txt", fAGT, fAGT, "castle.txt.agt"},
      {"castle.txt", fAGT, fNONE, "castle.txt"},
      {"out", fQGF, fQGF, "out.qgf"},
      {"out.qgf", fQGF, fQGF, "out.qgf"},
      {"rooms.agt", fAGT, fNONE, "rooms.agt"},  // an include, as written
      {"castle", fAGT, fAGT_STD, "agt.std"},
      {"bare", fAGT, fNONE, "bare"},
      {"bare", fAGT, fDAT, "(none)"},
      {"sub", fAGT, fAGT, "(none)"},  // a directory is not a source
      {"castle", fAGT, fTTL, "(none)"},
  };
  for (auto &c : cases)
    EXPECT_EQ(opened(c.name, c.base, c.ft), c.want)
        << c.name << " as type " << c.ft;
}

// The names findread tries, in order, and the one that opened.
TEST_F(FileAccess, NamesTriedAndOpened) {
  // Only castle.agt exists for one stem and only the bare rooms for the other. The two fNONE cases
  // with an extension therefore stop at the first name in one case and fall through to the second
  // in the other.
  put("castle.agt", "");
  put("rooms", "");
  // The tried names are joined by a space and given without the directory; a null opened means
  // that none of them could be opened.
  struct {
    const char *name;
    filetype ft;
    const char *tried, *opened;
  } cases[] = {
      {"castle", fAGT, "castle.agt", "castle.agt"},
      {"castle.agt", fNONE, "castle.agt castle", "castle.agt"},
      {"rooms.agt", fNONE, "rooms.agt rooms", "rooms"},
      {"rooms", fNONE, "rooms", "rooms"},  // the same name is tried once
      {"castle", fAGT_STD, "agt.std", nullptr},
      {"castle", fDAT, "castle.dat", nullptr},
  };
  for (auto &c : cases) {
    fc_type fc = init_file_context((dir + c.name).c_str(), fAGT);
    // Two slots are enough for the cases here: the name with its extension, then the one without.
    // The caller frees each returned name.
    char *names[2];
    int n = read_names(fc, c.ft, names);
    std::string tried;
    for (int i = 0; i < n; i++) {
      if (i > 0) tried += ' ';
      // The names come back with the directory in front; skipping dir.size() characters leaves the
      // part the table lists.
      tried.append(names[i] + dir.size());
      r_free(names[i]);
    }
    EXPECT_EQ(tried, c.tried) << c.name;
    char *opened = nullptr;
    genfile f = findread_named(fc, c.ft, &opened);
    EXPECT_EQ(f != nullptr, c.opened != nullptr) << c.name;
    if (f != nullptr) readclose(f);
    // A null on either side is turned into "", since a std::string must not be built from a null
    // pointer.
    EXPECT_EQ(opened ? std::string(opened) : "", c.opened ? dir + c.opened : "") << c.name;
    r_free(opened);
    release_file_context(&fc);
  }
}

TEST_F(FileAccess, OpenErrors) {
  fc_type fc = init_file_context((dir + "castle.agt").c_str(), fAGT);
  char *err = nullptr;
  // The message for reading gives the name without its directory, while the one for writing
  // further down gives the full path.
  EXPECT_EQ(readopen(fc, fTTL, &err), nullptr);
  EXPECT_STREQ(err, "Cannot open file castle.ttl: No such file or directory.");
  r_free(err);
  release_file_context(&fc);

  fc = init_file_context((dir + "nodir/out").c_str(), fQGF);
  file_id_type id = nullptr;
  EXPECT_EQ(writeopen(fc, fQGF, &id, &err), nullptr);
  EXPECT_EQ(std::string(err), "Cannot open file " + dir +
                                  "nodir/out.qgf: No such file or directory.");
  r_free(err);
  r_free(id);
  release_file_context(&fc);

  put("here.agt", "x");
  fc = init_file_context((dir + "here").c_str(), fAGT);
  // err still serves from the failed calls above; a successful open has to leave it null.
  genfile f = readopen(fc, fAGT, &err);
  EXPECT_NE(f, nullptr);
  EXPECT_EQ(err, nullptr);
  readclose(f);
  release_file_context(&fc);
}

// Anything but a regular file is refused at once, the way a missing file
// is: a FIFO without a writer must not block the open, a device must not be
// read without end. A link to a regular file is that file.
TEST_F(FileAccess, OnlyRegularFilesAreRead) {
  ASSERT_EQ(mkfifo((dir + "pipe.agt").c_str(), 0644), 0);
  ASSERT_EQ(symlink("/dev/zero", (dir + "zero.agt").c_str()), 0);
  ASSERT_EQ(symlink("/dev/null", (dir + "null.ttl").c_str()), 0);
  put("real.agt", "real.agt");
  // The link target is relative, and the system resolves it from the link's own directory, so dir
  // is not repeated in it.
  ASSERT_EQ(symlink("real.agt", (dir + "link.agt").c_str()), 0);
  mkdir((dir + "folder.voc").c_str(), 0755);
  struct {
    const char *name;
    filetype ft;
    const char *want;  // first line, or the open error's reason
  } cases[] = {
      {"pipe", fAGT, "Not a regular file"},
      {"zero", fAGT, "Not a regular file"},
      {"null", fTTL, "Not a regular file"},
      {"folder", fVOC, "Is a directory"},
      {"link", fAGT, "real.agt"},
  };
  for (auto &c : cases) {
    fc_type fc = init_file_context((dir + c.name).c_str(), fAGT);
    char *err = nullptr;
    genfile f = readopen(fc, c.ft, &err);
    if (f != nullptr) {
      char buf[64] = "";
      if (fgets(buf, sizeof buf, f) == nullptr) buf[0] = '\0';
      EXPECT_STREQ(buf, c.want) << c.name;
      EXPECT_EQ(err, nullptr);
      readclose(f);
    } else {
      // formal_name builds the same directory-free name the message uses, so "pipe" is expected as
      // "Cannot open file pipe.agt: Not a regular file."
      char *name = formal_name(fc, c.ft);
      EXPECT_EQ(std::string(err),
                std::string("Cannot open file ") + name + ": " + c.want + ".");
      r_free(name);
    }
    r_free(err);
    release_file_context(&fc);
  }
  // file_exist follows the same rule as opening: the FIFO is there but does not count, and a link
  // counts as the regular file it leads to.
  EXPECT_FALSE(file_exist((dir + "pipe.agt").c_str()));
  EXPECT_TRUE(file_exist((dir + "link.agt").c_str()));
}

TEST_F(FileAccess, WriteSeekReadSize) {
  // Under fQGF the ending .dat is not an extension, so the output becomes out.dat.qgf and not
  // out.qgf.
  fc_type fc = init_file_context((dir + "out.dat").c_str(), fQGF);
  file_id_type id = nullptr;
  char *err = nullptr;
  genfile f = writeopen(fc, fQGF, &id, &err);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(std::string(id), dir + "out.dat.qgf");
  EXPECT_TRUE(binwrite(f, "0123456789", 1, 10, true));
  // Two bytes written at offset 2 replace "23", so the content becomes 01ab456789 and the size
  // stays 10.
  binseek(f, 2);
  EXPECT_TRUE(binwrite(f, "ab", 2, 1, true));
  EXPECT_EQ(binsize(f), 10);
  EXPECT_FALSE(file_exist((dir + "out.dat.qgf").c_str())) << "only when complete";
  writeclose(f, id);

  fc_type in = init_file_context((dir + "out.dat.qgf").c_str(), fQGF);
  f = findread(in, fQGF);
  ASSERT_NE(f, nullptr);
  binseek(f, 3);
  EXPECT_EQ(binsize(f), 10);  // and the position is kept:
  char buf[16] = "";
  // Two records of two bytes from offset 3 give "b456". Had binsize moved the position to the end
  // to measure the file, this read would fail.
  EXPECT_TRUE(binread(f, buf, 2, 2, &err));
  EXPECT_EQ(err, nullptr);
  EXPECT_EQ(std::string(buf, 4), "b456");

  binseek(f, 6);
  // Only 4 bytes are left after offset 6, so a single record of 10 is an error for binread.
  // varread, asked for up to 10 below, returns the 4 it got and reports no error.
  EXPECT_FALSE(binread(f, buf, 10, 1, &err));
  EXPECT_STREQ(err, "Unexpected end of file.");
  r_free(err);
  // The failed read may have moved the position, so it is set again.
  binseek(f, 6);
  EXPECT_EQ(varread(f, buf, 1, 10, &err), 4);
  EXPECT_EQ(err, nullptr);
  EXPECT_EQ(std::string(buf, 4), "6789");
  readclose(f);
  release_file_context(&in);
  release_file_context(&fc);
}

TEST_F(FileAccess, RemoveAndRewind) {
  fc_type fc = init_file_context((dir + "gone").c_str(), fQGF);
  file_id_type id = nullptr;
  char *err = nullptr;
  put("gone.qgf", "old game");
  genfile f = writeopen(fc, fQGF, &id, &err);
  ASSERT_NE(f, nullptr);
  // id holds two strings in one block: the final name, its terminating zero, then the temporary
  // name. Stepping over the first string and its zero reaches the second.
  std::string tmp = id + strlen(id) + 1;
  // rfind with position 0 can match only at the start, so this checks a prefix: the temporary file
  // is a dot file in the directory of the final one.
  EXPECT_EQ(tmp.rfind(dir + ".gone.qgf.", 0), 0u) << tmp;
  EXPECT_TRUE(file_exist(tmp.c_str()));
  binremove(f, id);
  EXPECT_FALSE(file_exist(tmp.c_str()));
  EXPECT_FALSE(test_file(dir.c_str(), "gone", ".qgf"));  // the old one goes too
  release_file_context(&fc);

  put("text", "ab\n");
  f = fopen((dir + "text").c_str(), "rb");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(fgetc(f), 'a');
  // False is the good result here, as the next fgetc returns the first character again.
  EXPECT_FALSE(textrewind(f));
  EXPECT_EQ(fgetc(f), 'a');
  readclose(f);
  EXPECT_TRUE(file_exist((dir + "text").c_str()));
  EXPECT_FALSE(file_exist(dir.c_str()));
}

// A failing write is an error, not a silent short file.
TEST_F(FileAccess, WriteErrors) {
  // This device can be opened, but writes to it fail as on a full disk.
  genfile f = fopen("/dev/full", "wb");
  if (f == nullptr) GTEST_SKIP() << "no /dev/full";
  // With false as the last argument the failure is only returned; with true it ends the run. Three
  // bytes would fit in a stream buffer, so the error shows only if binwrite pushes them out.
  EXPECT_FALSE(binwrite(f, "abc", 1, 3, false));
  // dup2 sends standard output to standard error, so both streams end up in the text that the
  // anchored pattern must match as a whole.
  EXPECT_RUN_EXIT(
      {
        dup2(2, 1);
        binwrite(f, "abc", 1, 3, true);
      },
      testing::ExitedWithCode(1), "^Fatal error: No space left on device\n$");
  fclose(f);
}

// The output name as a directory is refused at once; one that turns into a
// directory while the file is written fails at the end, and the run ends
// without leaving the temporary file.
TEST_F(FileAccess, OutputNameTakenByADirectory) {
  ASSERT_EQ(mkdir((dir + "taken.qgf").c_str(), 0777), 0);
  fc_type fc = init_file_context((dir + "taken").c_str(), fQGF);
  file_id_type id = nullptr;
  char *err = nullptr;
  EXPECT_EQ(writeopen(fc, fQGF, &id, &err), nullptr);
  EXPECT_EQ(std::string(err), "Cannot open file " + dir + "taken.qgf: Is a directory.");
  r_free(err);
  r_free(id);
  release_file_context(&fc);

  fc = init_file_context((dir + "late").c_str(), fQGF);
  genfile f = writeopen(fc, fQGF, &id, &err);
  ASSERT_NE(f, nullptr);
  std::string tmp = id + strlen(id) + 1;
  ASSERT_EQ(mkdir((dir + "late.qgf").c_str(), 0777), 0);
  // With an entry inside, the directory cannot be cleared away by remove or rmdir, so the final
  // name stays taken.
  ASSERT_EQ(mkdir((dir + "late.qgf/x").c_str(), 0777), 0);
  // dir goes into the pattern unescaped, which works because it has no characters special to a
  // regular expression; the dots of the fixed text are escaped.
  EXPECT_RUN_EXIT(
      {
        dup2(2, 1);
        writeclose(f, id);
      },
      testing::ExitedWithCode(1),
      "^Fatal error: Cannot write file " + dir + "late\\.qgf: Is a directory\\.\n$");
  EXPECT_FALSE(file_exist(tmp.c_str()));
  // The run that ended was not this process, so f and id are still held here and have to be given
  // back.
  fclose(f);
  r_free(id);
  release_file_context(&fc);
}

}  // namespace
