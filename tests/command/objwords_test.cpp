/*   "objwords_test" : the word index of nouns and creatures   */
#include "command/objwords.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "gamedata/gamedata.h"
#include "gamedata/verbs.h"
#include "util/memory.h"

namespace {

// Tables of nouns and creatures with names, adjectives and synonym lists
// drawn from a few words, so that words name several objects, lists repeat
// words, and some lists are empty, negative or run to the table's end.
struct ObjWords : testing::Test {
  // A fixed seed gives the same tables on each run, so a failure can be repeated.
  std::mt19937 rng{7};
  // Backs vb.syntbl for the length of a test, which is why TearDown just nulls that pointer
  // instead of freeing it.
  std::vector<word> syn_store;

  int pick(int n) { return (int)(rng() % (unsigned)n); }

  void SetUp() override {
    // Drops whatever index an earlier test left, as the tables it described are about to be
    // replaced.
    objwords_reset();
    gd.first_noun = 300;
    gd.maxnoun = 300 + 40 - 1;
    gd.first_creat = 400;
    gd.maxcreat = 400 + 15 - 1;
    gd.noun = (noun_rec *)rmalloc_table(40 * sizeof(noun_rec));
    gd.creature = (creat_rec *)rmalloc_table(15 * sizeof(creat_rec));
    syn_store.assign(1, 0);  // entry 0: the empty list
    for (int i = 0; i < 40; i++) {
      gd.noun[i] = noun_rec{};
      // Forty nouns share six possible names and four adjective values, so lists with several
      // objects are certain.
      gd.noun[i].name = (word)(1 + pick(6));
      gd.noun[i].adj = (word)pick(4);
      gd.noun[i].syns = make_list();
    }
    for (int i = 0; i < 15; i++) {
      gd.creature[i] = creat_rec{};
      gd.creature[i].name = (word)(1 + pick(6));
      gd.creature[i].adj = (word)pick(4);
      gd.creature[i].syns = make_list();
    }
    // The last noun's list is left open: it ends with the table.
    gd.noun[39].syns = (slist)syn_store.size();
    // Two fives and no closing 0: the end of this list is given by synptr alone. It must stay the
    // last thing appended.
    syn_store.push_back(5);
    syn_store.push_back(5);
    gd.noun[38].syns = -1;
    // Taken after the final push_back, because a growing vector may move its storage and leave the
    // pointer stale.
    vb.syntbl = syn_store.data();
    vb.synptr = (int16_t)syn_store.size();
  }

  // Returns the start of a new list in syn_store. About one call in five gives the shared empty
  // list 0; the others append zero to four words, possibly repeated, and a closing 0. A list can
  // therefore also be empty at a nonzero start.
  slist make_list() {
    if (pick(5) == 0) return 0;
    slist start = (slist)syn_store.size();
    for (int n = pick(5); n > 0; n--) syn_store.push_back((word)(1 + pick(8)));
    syn_store.push_back(0);
    return start;
  }

  void TearDown() override {
    objwords_reset();
    r_free(gd.noun);
    r_free(gd.creature);
    gd.noun = nullptr;
    gd.creature = nullptr;
    vb.syntbl = nullptr;
    vb.synptr = 0;
  }

  // The objects of the relation from `from` on, by looking at each one.
  std::vector<int16_t> direct(objword_kind kind, objword_rel rel, word w,
                              int from) {
    std::vector<int16_t> out;
    int first = kind == OW_NOUN ? gd.first_noun : gd.first_creat;
    int last = kind == OW_NOUN ? gd.maxnoun : gd.maxcreat;
    // Starts at the larger of the table's first number and from, so a start below the range means
    // the whole table and one above it gives nothing.
    for (int i = first > from ? first : from; i <= last; i++) {
      slist syns;
      word name, adj;
      if (kind == OW_NOUN) {
        syns = gd.noun[i - first].syns, name = gd.noun[i - first].name,
        adj = gd.noun[i - first].adj;
      } else {
        syns = gd.creature[i - first].syns, name = gd.creature[i - first].name,
        adj = gd.creature[i - first].adj;
      }
      bool hit = false;
      if (rel == OW_NAME) hit = name == w;
      if (rel == OW_ADJ) hit = adj == w;
      // The walk ends at a 0 or at synptr, and a negative start has no list. A match just sets
      // hit, so a word repeated in the list still adds the object once.
      if (rel == OW_SYN && syns >= 0)
        for (int32_t k = syns; k < vb.synptr && vb.syntbl[k] != 0; k++)
          if (vb.syntbl[k] == w) hit = true;
      if (hit) out.push_back((int16_t)i);
    }
    return out;
  }

  std::vector<int16_t> indexed(objword_kind kind, objword_rel rel, word w,
                               int from) {
    // The lookup returns a pointer and a count; copying them into a vector keeps the result usable
    // after the index is built again.
    int32_t n = -1;
    const int16_t *p = objwords_list(kind, rel, w, from, &n);
    return std::vector<int16_t>(p, p + n);
  }
};

// Compares the index with the plain search over 2 kinds, 3 relations, 13 words and 12 starts, 936
// lookups. The words go beyond those drawn, down to -2 and up to 10, and the starts sit on both
// sides of the range ends 300, 339, 400 and 414.
TEST_F(ObjWords, EveryListMatchesALookAtEachObject) {
  for (int kind = 0; kind < 2; kind++)
    for (int rel = 0; rel < 3; rel++)
      for (word w = -2; w <= 10; w++)
        for (int from : {0, 299, 300, 301, 317, 339, 340, 400, 405, 414, 415, 999}) {
          auto k = (objword_kind)kind;
          auto r = (objword_rel)rel;
          EXPECT_EQ(indexed(k, r, w, from), direct(k, r, w, from))
              << "kind " << kind << " rel " << rel << " word " << w << " from "
              << from;
        }
}

TEST_F(ObjWords, ARepeatedSynonymListsItsObjectOnce) {
  gd.noun[0].syns = gd.noun[39].syns;  // 5 5 to the end of the table
  // The list was changed inside the same table, so the index is dropped explicitly before the
  // lookup.
  objwords_reset();
  std::vector<int16_t> got = indexed(OW_NOUN, OW_SYN, 5, 300);
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got.front(), 300);
  EXPECT_EQ(got, direct(OW_NOUN, OW_SYN, 5, 300));
}

// There is no objwords_reset here: the lookup itself has to notice that the noun table and its
// range have changed.
TEST_F(ObjWords, NewTablesAreIndexedAgain) {
  std::vector<int16_t> before = indexed(OW_NOUN, OW_NAME, 3, 0);
  r_free(gd.noun);
  gd.maxnoun = 300;
  gd.noun = (noun_rec *)rmalloc_table(sizeof(noun_rec));
  gd.noun[0] = noun_rec{};
  gd.noun[0].name = 9;
  EXPECT_EQ(indexed(OW_NOUN, OW_NAME, 9, 0), std::vector<int16_t>{300});
  EXPECT_TRUE(indexed(OW_NOUN, OW_NAME, 3, 0).empty());
  // Shows that name 3 did occur in the old table; otherwise the empty result above would prove
  // nothing.
  EXPECT_FALSE(before.empty());
}

}  // namespace
