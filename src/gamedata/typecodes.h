/*   "typecodes" : type codes of labels and of token arguments   */
#pragma once
#include <cstdint>

// Symbol type codes (dtype), which are also the argument type codes of the
// token table. Below 128 a set of object bits, optionally with AGT_VAR (a
// variable meant to hold such a value); 128..146 the scalar kinds, in the
// order of the names type_name gives them; two codes used only inside the
// compiler for operands; AGT_DEFINE a #define text.
enum type_code : int16_t {
  AGT_NONE = 1, AGT_SELF = 2, AGT_WORN = 4, AGT_ROOM = 8, AGT_NOUN = 16, AGT_CREAT = 32,
  AGT_VAR = 64,
  AGT_NUM = 128, AGT_FLAG, AGT_QUEST, AGT_MSG, AGT_STR, AGT_CNT, AGT_DIR, AGT_SUB, AGT_PIC,
  AGT_PIX, AGT_FONT, AGT_SONG, AGT_ROOMFLAG, AGT_TIME, AGT_ERR, AGT_OBJFLAG, AGT_PROP,
  AGT_EXIT, AGT_GENFLAG,
  ARG_OBJATTR,  // object flag or object property (an operand)
  ARG_ASSIGN,   // target of an assignment statement
  AGT_DEFINE = 256
};
static_assert(AGT_GENFLAG == 146 && ARG_ASSIGN == 148);
// Every object bit: a location may be any object, the player or worn.
constexpr int AGT_ANY_OBJECT = AGT_NONE | AGT_SELF | AGT_WORN | AGT_ROOM | AGT_NOUN | AGT_CREAT;
