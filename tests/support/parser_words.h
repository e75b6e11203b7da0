/*   "parser_words" : the parser words that follow the built-in verb words in the dictionary   */
#pragma once

namespace qgfc_test {

// In dictionary order; words already entered keep their numbers.
inline const char *const parser_words[] = {
    "the", "my", "a", "an", "then", ".", ";", "and", ",", "its", "all",
    "undo", "pick", "go", "exits", "talk", "take", "door", "again", "but",
    "except", "scene", "everything", "listexit", "listexits", "close",
    "verb", "noun", "adjective", "prep", "object", "name", "step", "after",
    "he", "she", "it", "they", "him", "her", "them", "is", "are", "oops",
    "in", "out", "into", "at", "to", "across", "inside", "with", "near",
    "for", "of", "behind", "beside", "on", "off", "under", "from",
    "through", "toward", "towards", "between", "around", "upon", "thru",
    "by", "over", "up", "down", "about"};

}  // namespace qgfc_test
