/*   "markdown" : the token reference for authors, as Markdown   */
#include "tools/tokcat/markdown.h"

#include <string>

#include "command/optable.h"
#include "symbol/symtab.h"
#include "util/host.h"
#include "util/memory.h"

namespace {

struct argkind_rec {
  const char *name;     // as the plain listing prints it
  const char *accepts;  // what an author may write for it
};

// Scalar argument types, by code - 128; the names are those of the plain
// listing, which the docs test compares with this table's output.
const argkind_rec scalar_kind[] = {
    {"Num", "any number; a label of any kind stands for its number"},
    {"Flag", "a flag: a label declared by FLAG, or a number from 0 to the highest flag"},
    {"Q", "a question: a label or number declared by QUESTION"},
    {"Msg", "a message: a label or number declared by MESSAGE, or a text written in place (see below)"},
    {"Str", "a user string: a label or number declared in STRINGS"},
    {"Cnt", "a counter: a label declared by COUNTER, or a number from 0 to the highest counter"},
    {"Dir", "a direction, 1 to 12: north, south, east, west, northeast, northwest, southeast, southwest, up, down, enter, exit"},
    {"Subr", "a subroutine: a label or number declared in SUBROUTINES"},
    {"Pic", "a picture: a label or number declared in PICTURES, or 0"},
    {"PIX", "a room picture: a label or number declared in ROOM_PIX"},
    {"Font", "a font: a label or number declared in FONTS"},
    {"Song", "a sound: a label or number declared in SOUNDS"},
    {"RmFlg", "a room flag, 1 to 32: a label declared in FLAG_NOUNS, or a number"},
    {"Time", "a time of day, hours times 100 plus minutes, 0 to 2400"},
    {"StdMsg", "a standard message: a label or number declared by STANDARD"},
    {"ObjFlag", "an object flag: a label declared in an OBJFLAG section"},
    {"ObjProp", "an object property: a label declared in a PROP section"},
    {"Exit", "where an exit leads: a room, a message, or 0"},
    {"RmFlag/Pix", "a room flag or a room picture"},
};
constexpr int scalar_count = sizeof scalar_kind / sizeof scalar_kind[0];

// Object kinds, by bit of a code below 64.
const argkind_rec object_kind[] = {
    {"0", "the number 0: nothing"},
    {"SELF", "the number 1: the player"},
    {"WORN", "the number 1000: worn by the player"},
    {"Room", "a room: a label or number declared by ROOM"},
    {"Noun", "a noun: a label or number declared by NOUN"},
    {"Creat", "a creature: a label or number declared by CREATURE"},
};
constexpr int object_count = sizeof object_kind / sizeof object_kind[0];

// The name of an argument type exactly as the plain listing prints it.
std::string type_name(int t) {
  std::string s;
  bool bracket = false;
  if (t & AGT_VAR) {
    s = "Var";
    t &= ~AGT_VAR;
    if (t == 0) return s;
    s += "[";
    bracket = true;
  }
  if (t >= AGT_NUM) {
    s += t - AGT_NUM < scalar_count ? scalar_kind[t - AGT_NUM].name : "???";
  } else if (t == 0) {
    s += "???";
  } else {
    bool first = true;
    for (int bit = 0; bit < object_count; bit++) {
      if ((t & (1 << bit)) == 0) continue;
      if (!first) s += "/";
      s += object_kind[bit].name;
      first = false;
    }
  }
  if (bracket) s += "]";
  return s;
}

// Which type codes some token uses, so the legend lists exactly those.
bool used_scalar[scalar_count];

void note_use(int t) {
  t &= ~AGT_VAR;
  if (t >= AGT_NUM && t - AGT_NUM < scalar_count) used_scalar[t - AGT_NUM] = true;
}

void scan_uses() {
  for (int i = 0; i <= LAST_COND; i++) note_use(cond_def[i].arg1), note_use(cond_def[i].arg2);
  for (int i = 0; i <= LAST_ACT - START_ACT; i++) note_use(act_def[i].arg1), note_use(act_def[i].arg2);
  for (int i = 0; i <= LAST_END - START_END; i++) note_use(end_def[i].arg1), note_use(end_def[i].arg2);
}

void token_row(int code, const opdef *op) {
  std::string a1 = op->argnum >= 1 ? type_name(op->arg1) : "";
  std::string a2 = op->argnum >= 2 ? type_name(op->arg2) : "";
  rprintf("| %d | `%s` | %s | %s |\n", code, op->opcode, a1.c_str(), a2.c_str());
}

void table_head() {
  rprintf("| Code | Token | Argument 1 | Argument 2 |\n");
  rprintf("|---:|---|---|---|\n");
}

void print_legend() {
  rprintf("## Argument types\n\n");
  rprintf("An argument type names what may be written for the argument. Object kinds\n");
  rprintf("are joined by `/` when several are accepted: `Noun/Creat` takes a noun or a\n");
  rprintf("creature.\n\n");
  rprintf("| Type | Accepts |\n|---|---|\n");
  for (int i = 0; i < object_count; i++)
    rprintf("| `%s` | %s |\n", object_kind[i].name, object_kind[i].accepts);
  rprintf("| `Var` | a variable: a label declared by VARIABLE, or a number from 0 to the highest variable |\n");
  rprintf("| `Var[...]` | a variable meant to hold what the brackets name |\n");
  for (int i = 0; i < scalar_count; i++)
    if (used_scalar[i]) rprintf("| `%s` | %s |\n", scalar_kind[i].name, scalar_kind[i].accepts);
  rprintf("\n");
  rprintf("Besides a label or a number, an argument may be:\n\n");
  rprintf("- `NOUN` or `OBJECT`: the noun or the object of the player's command. Only\n");
  rprintf("  where the type takes a noun or a creature; elsewhere the compiler says\n");
  rprintf("  \"NOUN not of the correct type.\" (or OBJECT).\n");
  rprintf("- `NAME`: the creature the player's command was addressed to, where the\n");
  rprintf("  type takes a noun or a creature (else \"NAME not of the correct type.\").\n");
  rprintf("- `TOS`: the value on top of the run-time stack.\n");
  rprintf("- A variable label where the type is not a variable: the argument is taken\n");
  rprintf("  from the variable when the command runs.\n");
  rprintf("- In VERSION QGFC, an object property reference `[object].[property]`: the\n");
  rprintf("  value of that property.\n");
  rprintf("- For `Msg` (all tokens but `RandomMessage`): a text in double quotes on\n");
  rprintf("  the same line, or, when the line ends after the token, the lines that\n");
  rprintf("  follow up to `END_` and the token's name. The text becomes a new message.\n\n");
  rprintf("A label of another kind draws the warning \"Label [...] has wrong type.\";\n");
  rprintf("a number outside the range of its kind draws \"Value out of range for ...\"\n");
  rprintf("and is replaced by a safe value.\n\n");
}

void print_statements() {
  rprintf("## Statements\n\n");
  rprintf("These words are compiled into the tokens above; they never appear in a\n");
  rprintf("game file under their own code.\n\n");
  rprintf("| Statement | Arguments | Compiles to |\n|---|---|---|\n");
  static const char *const compiles_to[] = {
      "`Goto` forward to the next line that opens the open token sequence N again; `next 0` goes past the end of the command",
      "`Goto` back to the line that opened token sequence N; `prev 0` goes to the start of the command",
      "`SetVariableTo`", "`AddToVariable`", "`SubtractFromVariable`",
      "`MultiplyVariable`", "`DivideVariable`", "`ComputeRemainder`"};
  for (int i = 0; i <= LAST_PSEUDO - START_PSEUDO; i++) {
    const opdef *op = &psuedo_def[i];
    const char *args = op->arg1 == ARG_ASSIGN ? "a variable or an object property, then a `Num` value"
                                               : "a token sequence number N, 0 to 9999";
    rprintf("| `%s` | %s | %s |\n", op->opcode, args, compiles_to[i]);
  }
  rprintf("\n");
  rprintf("With an object property as the target, the arithmetic statements compile to\n");
  rprintf("stack tokens (`PushObjProp`, `AddStack`, ..., `PopObjProp`).\n");
}

}  // namespace

int print_token_markdown() {
  scan_uses();
  rprintf("# Token reference\n\n");
  rprintf("<!-- Generated by `tokcat --markdown`; do not edit. -->\n\n");
  rprintf("Every line of a COMMAND or AFTER body holds one token and its arguments,\n");
  rprintf("optionally after `NOT` and `OR` (see [reference.md](reference.md)).\n");
  rprintf("Conditions test the game; the first one that fails ends the command (or the\n");
  rprintf("token sequence). Actions change the game. Terminators end the command or the\n");
  rprintf("turn. Token names are matched without regard to letter case. The code is\n");
  rprintf("the number under which the game file stores the token.\n\n");
  print_legend();
  rprintf("## Conditions\n\n");
  table_head();
  for (int i = 0; i <= LAST_COND; i++) token_row(i, &cond_def[i]);
  rprintf("\n## Actions\n\n");
  table_head();
  for (int i = START_ACT; i <= LAST_ACT; i++) token_row(i, &act_def[i - START_ACT]);
  rprintf("\n## Terminators\n\n");
  table_head();
  for (int i = START_END; i <= LAST_END; i++) token_row(i, &end_def[i - START_END]);
  rprintf("\n");
  print_statements();
  return 0;
}
