/*   "srcfiles_test" : the main source, the file sequence and include files   */
#include "source_fixture.h"
#include "../support/run_end.h"

using SourceFiles = SourceTest;
using strings = std::vector<std::string>;

// Gives one name per delivered line, so a file with two lines appears twice.
static strings files_read(const std::vector<got_line> &got) {
  strings f;
  for (const got_line &g : got) f.push_back(g.file);
  return f;
}

// The rows show which files are chosen. A game.agt is followed by game.std, or by agt.std only
// when game.std is absent, and game.dat or game.cmd beside it are ignored. Without game.agt the
// order is .dat, .cmd, .msg, then the .std file, and a missing .msg or .cmd is skipped.
TEST_F(SourceFiles, FileSequence) {
  struct {
    strings present;
    strings read;  // formal names, one line from each file
  } cases[] = {
      {{"game.agt"}, {"game.agt"}},
      {{"game.agt", "game.std"}, {"game.agt", "game.std"}},
      {{"game.agt", "agt.std"}, {"game.agt", "agt.std"}},
      {{"game.agt", "game.std", "agt.std"}, {"game.agt", "game.std"}},
      {{"game.agt", "game.dat", "game.cmd"}, {"game.agt"}},
      {{"game.dat", "game.cmd", "game.msg", "game.std"},
       {"game.dat", "game.cmd", "game.msg", "game.std"}},
      {{"game.dat", "game.msg", "agt.std"}, {"game.dat", "game.msg", "agt.std"}},
      {{"game", "game.cmd", "agt.std"}, {"game", "agt.std"}},
  };
  for (const auto &c : cases) {
    // Files left from the previous row would change the choice, so the whole directory goes; write
    // creates it again.
    std::filesystem::remove_all(dir);
    // Each file holds its own name, which ties the text read to the file name reported for it.
    for (const std::string &f : c.present) write(f, "in " + f + "\n");
    open();
    std::vector<got_line> got = read_lines(0);
    EXPECT_EQ(files_read(got), c.read) << c.present[0];
    strings want;
    for (const std::string &f : c.read) want.push_back("in " + f);
    EXPECT_EQ(texts(got), want);
    // A second pass reads the same sequence again.
    open();
    EXPECT_EQ(files_read(read_lines(0)), c.read);
  }
}

TEST_F(SourceFiles, NamedWithExtension) {
  write("castle.dat", "d\n");
  write("castle.cmd", "c\n");
  // The extension is given here, yet castle.cmd must still follow. The context is kept in the
  // fixture's fc so that TearDown releases it.
  fc = init_file_context((dir + "/castle.dat").c_str(), fAGT);
  opensrc(fc);
  EXPECT_EQ(files_read(read_lines(0)), (strings{"castle.dat", "castle.cmd"}));
}

TEST_F(SourceFiles, MissingSourceIsFatal) {
  // Creating the context must succeed even though no such file exists; only opensrc, run in the
  // child, ends the program.
  fc = init_file_context((dir + "/nosuch").c_str(), fAGT);
  EXPECT_RUN_EXIT(
      {
        stdout_to_stderr();
        opensrc(fc);
      },
      testing::ExitedWithCode(1), "^Fatal error: Could not open source file\\.\n$");
}

TEST_F(SourceFiles, IncludeFileIsReadInPlace) {
  // The include is found beside the game in sub, and the words after its name are ignored.
  write("sub/game.agt", "a\n#INCLUDE rooms.agt trailing words\nb\n");
  write("sub/rooms.agt", "r1\nr2\n");
  open("sub/game");
  std::vector<got_line> got = read_lines(0);
  EXPECT_EQ(texts(got), (strings{"a", "r1", "r2", "b"}));
  // An included file is reported without its extension, while the main source keeps its own.
  EXPECT_EQ(files_read(got), (strings{"game.agt", "rooms", "rooms", "game.agt"}));
  std::vector<long> numbers;
  for (const got_line &g : got) numbers.push_back(g.lineno);
  EXPECT_EQ(numbers, (std::vector<long>{1, 1, 2, 3}));
  EXPECT_EQ(sf.fileptr, 0);
}

TEST_F(SourceFiles, SixOpenFilesAreAllowed) {
  // The main file and i1 to i5 make six files open at once when "deep" is read.
  write("game.agt", "#include i1.agt\nmain\n");
  for (int i = 1; i <= 5; i++)
    write("i" + std::to_string(i) + ".agt",
          i < 5 ? "#include i" + std::to_string(i + 1) + ".agt\n" : "deep\n");
  open();
  std::vector<got_line> got = read_lines(0);
  EXPECT_EQ(texts(got), (strings{"deep", "main"}));
  // Files i1 to i4 hold nothing but a directive, so they deliver no lines of their own.
  EXPECT_EQ(files_read(got), (strings{"i5", "game.agt"}));
}

TEST_F(SourceFiles, SeventhFileIsFatal) {
  write("game.agt", "#include i1.agt\n");
  for (int i = 1; i <= 6; i++)
    write("i" + std::to_string(i) + ".agt",
          "x\n#include i" + std::to_string(i + 1) + ".agt\n");
  open();
  EXPECT_RUN_EXIT(
      {
        stdout_to_stderr();
        read_lines(0);
      },
      testing::ExitedWithCode(1),
      "^Fatal Error in i5 line 2: Too many nested include files\\.\n"
      " >> #include i6\\.agt\n$");
}

TEST_F(SourceFiles, SelfIncludeIsFatal) {
  write("game.agt", "#include self.agt\n");
  // Self-inclusion ends at the same nesting limit, with the same message as a chain of different
  // files.
  write("self.agt", "#include self.agt\n");
  open();
  EXPECT_RUN_EXIT(
      {
        stdout_to_stderr();
        read_lines(0);
      },
      testing::ExitedWithCode(1),
      "^Fatal Error in self line 1: Too many nested include files\\.\n"
      " >> #include self\\.agt\n$");
}

TEST_F(SourceFiles, MissingIncludeIsFatal) {
  // The echoed line in the expected message stops after the file name; "more" is gone from it.
  write("game.agt", "#INCLUDE nope.agt more\n");
  open();
  EXPECT_RUN_EXIT(
      {
        stdout_to_stderr();
        read_lines(0);
      },
      testing::ExitedWithCode(1),
      "^Fatal Error in game\\.agt line 1: Couldn't open include file "
      "nope\\.agt\\.\n >> #INCLUDE nope\\.agt\n$");
}

TEST_F(SourceFiles, SectionMustEndInItsOwnFile) {
  // The end_room exists, but only in the including file. The section is still open when inc.agt
  // runs out, and that alone is fatal.
  write("game.agt", "x\n#include inc.agt\nend_room\n");
  write("inc.agt", "y\n");
  open();
  EXPECT_RUN_EXIT(
      {
        stdout_to_stderr();
        read_lines(0, "room");
      },
      testing::ExitedWithCode(1),
      "^Fatal Error in inc line 1: Section room continues past end of "
      "file\\.\n$");
}

TEST_F(SourceFiles, CharacterReading) {
  write("game.agt", "ab\r\ncd");
  fc = init_file_context((dir + "/game").c_str(), fAGT);
  // Pushing the file directly tests the character level without the line reader, so '\r' must
  // arrive unchanged.
  ASSERT_TRUE(pushfile(fc, fAGT));
  EXPECT_EQ(nextchar(), 'a');
  killchar('x');  // not an x: put back
  EXPECT_EQ(nextchar(), 'b');
  EXPECT_EQ(nextchar(), '\r');
  killchar('\n');  // swallowed
  EXPECT_EQ(nextchar(), 'c');
  // The 'd' is still unread at this point, yet the next character must be 26.
  markeof(26);
  EXPECT_EQ(nextchar(), 26);
  // Popping the only open file is allowed: it returns false because no file remains beneath it.
  EXPECT_FALSE(popfile());
  EXPECT_EQ(srcname, nullptr);
  // No game.dat was written. Here a file that cannot be opened gives a false result instead of
  // ending the program.
  EXPECT_FALSE(pushfile(fc, fDAT));
}

// SetUp opens no source, so the very first pop finds the stack empty.
TEST_F(SourceFiles, PopWithoutFileIsInternalError) {
  EXPECT_RUN_EXIT(
      {
        stdout_to_stderr();
        popfile();
      },
      testing::ExitedWithCode(1),
      "^Fatal error: INTERNAL ERROR: File stack underflow\\.\n$");
}
