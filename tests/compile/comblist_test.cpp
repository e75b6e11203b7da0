/*   "comblist_test" : multi-word verb synonyms collected after pass 2   */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compile/passes.h"
#include "diag/diag.h"
#include "gamedata/dict.h"
#include "gamedata/verbs.h"

namespace {

std::vector<std::string> list_at(slist at) {
  std::vector<std::string> words;
  for (slist i = at; vb.syntbl[i] != 0; i++) words.push_back(gdict(vb.syntbl[i]));
  return words;
}

TEST(FixComblist, CollectsEveryMultiWordSynonym) {
  pass = 1;
  init();
  // "get" (verb 33) gains two synonyms, one of them of two words; verb 19
  // (look) one of three words.
  vb.synlist[33] = vb.synptr;
  addsyn(add_dict("grab hold"));
  addsyn(add_dict("snatch"));
  addsyn(-1);
  vb.synlist[19] = vb.synptr;
  addsyn(add_dict("peer at it"));
  addsyn(-1);

  fix_comblist();

  ASSERT_EQ(vb.num_comb, 2);
  // Verb slots are walked in order, so look's list comes first.
  EXPECT_EQ(list_at(vb.comblist[0]),
            (std::vector<std::string>{"peer at it", "peer", "at", "it"}));
  EXPECT_EQ(list_at(vb.comblist[1]),
            (std::vector<std::string>{"grab hold", "grab", "hold"}));
}

}  // namespace
