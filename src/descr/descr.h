/*   "descr" : description, message, question and string-list sections   */
#pragma once
#include <cstdint>
#include "gamedata/gamedata.h"

// Kinds of object description.
enum text_spec : int16_t {
  T_ROOM = 0, T_HELP, T_SPECIAL, T_NOUN, T_PUSH, T_PLAY, T_PULL, T_TURN,
  T_TEXT, T_CREAT, T_TALK, T_ASK
};

// Gives back the block kept for section texts.
void descr_reset();
// One text line: a quoted text (or, with no_quote, the rest of the line)
// stored in dptr in pass 2; false when no quote starts it.
bool p_descline(descr_ptr *dptr, bool no_quote);
// Reads a text section up to "end_<keyword>"; stores it in dptr in pass 2
// (dptr may be NULL: the text is read and dropped).
void p_descr(descr_ptr *dptr, const char *keyword);
void p_gendescr(descr_ptr *dptr, const char *keyword);
void p_objdesc(int desctype);
void p_message();
void p_errmsg();
void p_question();
void p_answer();
// dtype: AGT_STR user strings, AGT_PIC pictures, AGT_PIX room pictures,
// AGT_FONT fonts, AGT_SONG sounds.
void p_stringlist(int dtype);

// Writes the text to the game file while no error is counted, else marks
// dptr present without text.
void put_descr(descr_ptr *dptr, descr_line *txt);
