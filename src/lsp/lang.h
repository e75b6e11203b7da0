/*   "lang" : tokens and keywords as an editor shows them   */
#pragma once
#include <string>
#include <vector>

#include "gamedata/optable.h"
#include "source/keyword.h"

// A metacommand token by name (letter case ignored), with its code; null
// when the word is no token.
const opdef *token_named(const std::string &word, int &code);
// Every token and statement word, with its code, in code order.
struct token_entry_rec {
  const opdef *def;
  int code;
};
const std::vector<token_entry_rec> &all_tokens();
// "GoToRoom Room", "IsLocated Noun/Creature Any"...
std::string token_signature(const opdef &d);
// "condition", "action", "terminator" or "statement".
const char *token_class(int code);
// The argument type's name, as the token listing prints it.
std::string arg_type_name(int type);
// The label kinds (as the symbol file names them) an argument type admits,
// the first one first.
std::vector<std::string> kinds_admitted(int type);

// One line about a keyword, or null when there is none.
const char *keyword_description(key_type k);
// The keyword in upper case, as sources write it.
std::string keyword_upper(key_type k);

// The keywords that may start a top-level line (section heads first), and
// the attribute keywords of a ROOM, NOUN or CREATURE section.
const std::vector<key_type> &top_level_keywords();
const std::vector<key_type> &attribute_keywords(key_type section);
// The label kinds that follow a keyword: an attribute's value in a section
// of kind section, a top-level line's or a section head's label.
std::vector<std::string> keyword_kinds(key_type k, key_type section);
