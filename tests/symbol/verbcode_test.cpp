/*   "verbcode_test" : the verb code of a word, and the verbs it creates   */

#include <gtest/gtest.h>

#include "compile/passes.h"
#include "diag/diag.h"
#include "gamedata/dict.h"
#include "gamedata/gamedata.h"
#include "gamedata/verbs.h"
#include "symbol/verbcode.h"
#include "../support/qgfc_run.h"
#include "../support/run_end.h"
#include "../support/unit_state.h"

namespace {

using qgfc_test::output_of;

struct VerbLookup : testing::Test {
  void SetUp() override {
    pass = 1;
    init();
    srcname = litline = nullptr;
    qgf_test::diags_to(stdout);
  }
  void TearDown() override { pass = 0; }
};

TEST_F(VerbLookup, FindsAuthorListsBeforeBuiltInOnes) {
  // "take" is a built-in synonym of get (33); an author gives it to look.
  word take = add_dict("take");
  EXPECT_EQ(lookup_verb(take, false, false), 33);
  vb.synlist[19] = vb.synptr;
  addsyn(add_dict("peer"));
  addsyn(take);
  addsyn(-1);
  EXPECT_EQ(lookup_verb(take, false, false), 19);
  // A declaration asks only whether the word is built in.
  EXPECT_EQ(lookup_verb(take, true, false), 33);
  EXPECT_EQ(lookup_verb(add_dict("peer"), true, false), 0);
}

TEST_F(VerbLookup, CreatesVerbs) {
  word frob = add_dict("frob");
  EXPECT_EQ(lookup_verb(frob, false, false), 0);
  EXPECT_EQ(gd.DVERB, 0);
  // A declaration gets the new slot negated, its list still open.
  EXPECT_EQ(lookup_verb(frob, true, true), -77);
  addsyn(-1);
  EXPECT_EQ(gd.DVERB, 1);
  EXPECT_EQ(lookup_verb(frob, false, false), 77);
  // dummy_verb<k> brings every dummy verb up to k.
  EXPECT_EQ(lookup_verb(add_dict("dummy_verb3"), true, true), 79);
  EXPECT_EQ(gd.DVERB, 3);
  EXPECT_EQ(lookup_verb(add_dict("dummy_verb2"), false, false), 78);
  // A number past the verb codes is an ordinary new word.
  EXPECT_EQ(lookup_verb(add_dict("dummy_verb99999"), true, true), -80);
  addsyn(-1);
  EXPECT_EQ(gd.DVERB, 4);
}

TEST_F(VerbLookup, NotesVerbsCreatedByCommandsInPassTwo) {
  pass = 2;
  word w = add_dict("zap");
  int16_t slot = 0;
  EXPECT_EQ(output_of([&] { slot = lookup_verb(w, false, true); }),
            "Note: Created new verb 'zap'.\n");
  EXPECT_EQ(slot, 77);
  EXPECT_EQ(vb.syntbl[vb.synlist[77]], w);
  EXPECT_EQ(vb.syntbl[vb.synlist[77] + 1], 0);
  EXPECT_EQ(lookup_verb(w, false, true), 77);
  pass = 1;
  EXPECT_EQ(output_of([&] { lookup_verb(add_dict("zip"), false, true); }), "");
}

}  // namespace
