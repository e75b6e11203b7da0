/*   "format" : layout of the game data file, shared by writer and readers   */
#include "gamefile/format.h"

#include <bit>
#include <cstddef>

#include "gamedata/gamedata.h"

// font_status is stored as its low byte, read in place.
static_assert(std::endian::native == std::endian::little,
              "fi_gameinfo reads font_status in place as its low byte");

// Indexed by qgf_block, so a name must stand at the same place as its enum value. The last four
// names, from "ObjFlag" on, belong to blocks 30 to 33, which the reduced form leaves out of its
// count.
const char *const block_name[QGF_NUM_BLOCKS] = {
    "Index",
    "Game Info",
    "Room(DA2)",
    "Noun(DA3)",
    "Creature(DA4)",
    "Command Header(DA5)",
    "Error Message(STD)",
    "Message",
    "Question",
    "Answer",
    "User String",
    "Description Text(D$$)",
    "Command Tokens(DA6)",
    "Static String",
    "Subroutine ID",
    "Verb Synonym",
    "RoomPIX",
    "Global Noun",
    "Flag Noun",
    "Word Lists(Syntbl)",
    "Dictionary Text",
    "Dictionary Index",
    "OPT",
    "Picture Filename",
    "RoomPIX Filename",
    "Font Filename",
    "Sound Filename",
    "Menu(VOC)",
    "Multi-word Verb",
    "Preposition",
    "ObjFlag",
    "ObjProp",
    "FlagTable",
    "PropTable",
};

// A variable rather than a constant because the game information table points at it: writing
// stores its value, and reading through the same table replaces it with the number in the file.
int16_t old_base_verb = OLD_BASE_VERB;

// A field of a record at its in-memory offset.
#define FIELD(type, rec, member) \
  { type, DT_PLAIN, nullptr, offsetof(rec, member) }
// A field taken from a separate array, one element per record.
#define ARRAY(type, dtype) \
  { type, dtype, nullptr, 0 }
// A global variable.
#define GLOBAL(type, var) \
  { type, DT_PLAIN, &(var), 0 }
// Each function that walks a table stops at this entry and has no other bound, so every table has
// to end with it.
#define END_TABLE \
  { FLD_END, DT_PLAIN, nullptr, 0 }

// The stored order differs from the order of the struct's members, for example res1 comes last;
// the table decides the file layout. The widths add up to 4 + 6 + 2 + 4 = 16, which must stay
// equal to QGF_HEADER_SIZE.
const file_info fi_header[] = {
    FIELD(FLD_UINT32, file_head_rec, fileid),
    FIELD(FLD_BYTE, file_head_rec, ver_own),
    FIELD(FLD_BYTE, file_head_rec, version),
    FIELD(FLD_BYTE, file_head_rec, ext_own),
    FIELD(FLD_BYTE, file_head_rec, extnum),
    FIELD(FLD_BYTE, file_head_rec, eol_chk1),
    FIELD(FLD_BYTE, file_head_rec, eol_chk2),
    FIELD(FLD_INT16, file_head_rec, res2),
    FIELD(FLD_UINT32, file_head_rec, res1),
    END_TABLE,
};

// Four 4-byte values, so an entry takes 16 bytes and an index of all 34 blocks takes 544. Being
// FLD_UINT32, values with the top bit set are cut down with a warning on reading.
const file_info fi_index[] = {
    FIELD(FLD_UINT32, index_rec, file_offset),
    FIELD(FLD_UINT32, index_rec, blocksize),
    FIELD(FLD_UINT32, index_rec, numrec),
    FIELD(FLD_UINT32, index_rec, recsize),
    END_TABLE,
};

// The game information record of the earlier revision ends after
// exitmsg_base; the later one adds the fields from PURE_GRAMMAR on.
#define GAMEINFO_EARLIER \
    GLOBAL(FLD_VERSION, gd.aver), \
    GLOBAL(FLD_UINT32, gd.game_sig), \
    GLOBAL(FLD_BOOL, gd.debug_mode), \
    GLOBAL(FLD_BOOL, gd.freeze_mode), \
    GLOBAL(FLD_BOOL, gd.milltime_mode), \
    GLOBAL(FLD_BOOL, gd.bold_mode), \
    GLOBAL(FLD_BOOL, gd.have_meta), \
    GLOBAL(FLD_BOOL, gd.mars_fix), \
    GLOBAL(FLD_BOOL, gd.intro_first), \
    GLOBAL(FLD_BOOL, gd.box_title), \
    GLOBAL(FLD_BYTE, gd.score_mode), \
    GLOBAL(FLD_BYTE, gd.statusmode), \
    GLOBAL(FLD_INT16, gd.max_lives), \
    GLOBAL(FLD_UINT32, gd.max_score), \
    GLOBAL(FLD_INT16, gd.start_time), \
    GLOBAL(FLD_INT16, gd.delta_time), \
    GLOBAL(FLD_DESCR, gd.intro_ptr), \
    GLOBAL(FLD_DESCR, gd.title_ptr), \
    GLOBAL(FLD_DESCR, gd.ins_ptr), \
    GLOBAL(FLD_INT16, gd.treas_room), \
    GLOBAL(FLD_INT16, gd.start_room), \
    GLOBAL(FLD_INT16, gd.resurrect_room), \
    GLOBAL(FLD_INT16, gd.first_room), \
    GLOBAL(FLD_INT16, gd.first_noun), \
    GLOBAL(FLD_INT16, gd.first_creat), \
    GLOBAL(FLD_INT16, gd.FLAG_NUM), \
    GLOBAL(FLD_INT16, gd.CNT_NUM), \
    GLOBAL(FLD_INT16, gd.VAR_NUM), \
    GLOBAL(FLD_INT16, old_base_verb), \
    GLOBAL(FLD_CONFIG, gd.PURE_ANSWER), \
    GLOBAL(FLD_CONFIG, gd.PURE_ROOMTITLE), \
    GLOBAL(FLD_CONFIG, gd.PURE_AND), \
    GLOBAL(FLD_CONFIG, gd.PURE_METAVERB), \
    GLOBAL(FLD_CONFIG, gd.PURE_SYN), \
    GLOBAL(FLD_CONFIG, gd.PURE_NOUN), \
    GLOBAL(FLD_CONFIG, gd.PURE_ADJ), \
    GLOBAL(FLD_CONFIG, gd.PURE_DUMMY), \
    GLOBAL(FLD_CONFIG, gd.PURE_SUBNAME), \
    GLOBAL(FLD_CONFIG, gd.PURE_PROSUB), \
    GLOBAL(FLD_CONFIG, gd.PURE_HOSTILE), \
    GLOBAL(FLD_CONFIG, gd.PURE_GETHOSTILE), \
    GLOBAL(FLD_CONFIG, gd.PURE_DISAMBIG), \
    GLOBAL(FLD_CONFIG, gd.PURE_ALL), \
    GLOBAL(FLD_CONFIG, gd.irun_mode), \
    GLOBAL(FLD_CONFIG, gd.verboseflag), \
    GLOBAL(FLD_CONFIG, gd.PURE_TIME), \
    GLOBAL(FLD_CONFIG, gd.PURE_OBJ_DESC), \
    GLOBAL(FLD_INT16, gd.exitmsg_base)
// Adds 17 bytes: one for PURE_GRAMMAR, one shared by the two booleans, and 15 for the rest. If a
// record of the earlier revision is read with the full table, PURE_GRAMMAR keeps its value while
// the other fields here become zero.
#define GAMEINFO_LATER \
    GLOBAL(FLD_CONFIG, gd.PURE_GRAMMAR), \
    GLOBAL(FLD_BOOL, gd.TWO_CYCLE), \
    GLOBAL(FLD_BOOL, gd.PURE_AFTER), \
    GLOBAL(FLD_INT16, gd.min_ver), \
    GLOBAL(FLD_BYTE, gd.font_status), \
    GLOBAL(FLD_INT16, gd.num_rflags), \
    GLOBAL(FLD_INT16, gd.num_nflags), \
    GLOBAL(FLD_INT16, gd.num_cflags), \
    GLOBAL(FLD_INT16, gd.num_rprops), \
    GLOBAL(FLD_INT16, gd.num_nprops), \
    GLOBAL(FLD_INT16, gd.num_cprops)

// A stored record of 83 + 17 = 100 bytes. The entries carry the addresses of the globals, so the
// table works with write_filerec and read_filerec as it stands, without a copy.
const file_info fi_gameinfo[] = {GAMEINFO_EARLIER, GAMEINFO_LATER, END_TABLE};
// Ends after exitmsg_base, at 83 bytes. Sharing the macro keeps the common fields at the same
// offsets in both revisions.
const file_info fi_gameinfo_08[] = {GAMEINFO_EARLIER, END_TABLE};

// The three array entries hold a null ptr here and have to be pointed at their arrays, in this
// order, before make_plan uses them. A stored record takes 81 bytes; the six booleans near the end
// share one byte, and oclass starts on the next.
const file_info fi_room[] = {
    ARRAY(FLD_DESCR, DT_DESCR_ARRAY),  // help_ptr
    ARRAY(FLD_DESCR, DT_DESCR_ARRAY),  // room_ptr
    ARRAY(FLD_DESCR, DT_DESCR_ARRAY),  // special_ptr
    FIELD(FLD_STRREF, room_rec, name),
    FIELD(FLD_INT32, room_rec, flag_noun_bits),
    FIELD(FLD_INT32, room_rec, PIX_bits),
    FIELD(FLD_SLIST, room_rec, replacing_word),
    FIELD(FLD_INT16, room_rec, replace_word),
    FIELD(FLD_INT16, room_rec, autoverb),
    FIELD(FLD_PATHS, room_rec, path),
    FIELD(FLD_INT16, room_rec, key),
    FIELD(FLD_INT16, room_rec, points),
    FIELD(FLD_INT16, room_rec, light),
    FIELD(FLD_INT16, room_rec, pict),
    FIELD(FLD_INT16, room_rec, initdesc),
    FIELD(FLD_BOOL, room_rec, seen),
    FIELD(FLD_BOOL, room_rec, locked_door),
    FIELD(FLD_BOOL, room_rec, end),
    FIELD(FLD_BOOL, room_rec, win),
    FIELD(FLD_BOOL, room_rec, killplayer),
    FIELD(FLD_BOOL, room_rec, unused),
    FIELD(FLD_INT16, room_rec, oclass),
    END_TABLE,
};

// The noun and creature records of the earlier revision end after oclass.
#define NOUN_EARLIER \
    ARRAY(FLD_DESCR, DT_DESCR_ARRAY) /* noun_ptr */, \
    ARRAY(FLD_DESCR, DT_DESCR_ARRAY) /* text_ptr */, \
    ARRAY(FLD_DESCR, DT_DESCR_ARRAY) /* turn_ptr */, \
    ARRAY(FLD_DESCR, DT_DESCR_ARRAY) /* push_ptr */, \
    ARRAY(FLD_DESCR, DT_DESCR_ARRAY) /* pull_ptr */, \
    ARRAY(FLD_DESCR, DT_DESCR_ARRAY) /* play_ptr */, \
    FIELD(FLD_STRREF, noun_rec, shortdesc), \
    FIELD(FLD_STRREF, noun_rec, position), \
    FIELD(FLD_SLIST, noun_rec, syns), \
    FIELD(FLD_INT16, noun_rec, name), \
    FIELD(FLD_INT16, noun_rec, adj), \
    FIELD(FLD_INT16, noun_rec, nearby_noun), \
    FIELD(FLD_INT16, noun_rec, num_shots), \
    FIELD(FLD_INT16, noun_rec, points), \
    FIELD(FLD_INT16, noun_rec, weight), \
    FIELD(FLD_INT16, noun_rec, size), \
    FIELD(FLD_INT16, noun_rec, key), \
    FIELD(FLD_INT16, noun_rec, initdesc), \
    FIELD(FLD_INT16, noun_rec, pict), \
    FIELD(FLD_INT16, noun_rec, location), \
    FIELD(FLD_BOOL, noun_rec, plural), \
    FIELD(FLD_BOOL, noun_rec, something_pos_near_noun), \
    FIELD(FLD_BOOL, noun_rec, has_syns), \
    FIELD(FLD_BOOL, noun_rec, pushable), \
    FIELD(FLD_BOOL, noun_rec, pullable), \
    FIELD(FLD_BOOL, noun_rec, turnable), \
    FIELD(FLD_BOOL, noun_rec, playable), \
    FIELD(FLD_BOOL, noun_rec, readable), \
    FIELD(FLD_BOOL, noun_rec, on), \
    FIELD(FLD_BOOL, noun_rec, closable), \
    FIELD(FLD_BOOL, noun_rec, open), \
    FIELD(FLD_BOOL, noun_rec, lockable), \
    FIELD(FLD_BOOL, noun_rec, locked), \
    FIELD(FLD_BOOL, noun_rec, edible), \
    FIELD(FLD_BOOL, noun_rec, wearable), \
    FIELD(FLD_BOOL, noun_rec, drinkable), \
    FIELD(FLD_BOOL, noun_rec, poisonous), \
    FIELD(FLD_BOOL, noun_rec, movable), \
    FIELD(FLD_BOOL, noun_rec, light), \
    FIELD(FLD_BOOL, noun_rec, shootable), \
    FIELD(FLD_BOOL, noun_rec, win), \
    FIELD(FLD_BOOL, noun_rec, unused), \
    FIELD(FLD_BOOL, noun_rec, isglobal), \
    FIELD(FLD_INT16, noun_rec, related_name), \
    FIELD(FLD_INT16, noun_rec, oclass)
// Three more bytes. The field before these is not a boolean, so seen starts a byte of its own
// instead of taking the bit left free by the 23 booleans further up.
#define NOUN_LATER \
    FIELD(FLD_INT16, noun_rec, flagnum), \
    FIELD(FLD_BOOL, noun_rec, seen)

// Stored size is 87 + 3 = 90 bytes. New fields belong at the end, since anything put in earlier
// would shift the fields behind it and no longer match files already written.
const file_info fi_noun[] = {NOUN_EARLIER, NOUN_LATER, END_TABLE};
// Stops after oclass, at 87 bytes: 48 for the six descriptions, 8 for two text references, 24 for
// twelve 2-byte values, 3 for the booleans and 4 for the last two values.
const file_info fi_noun_08[] = {NOUN_EARLIER, END_TABLE};

// The five booleans fill part of one byte, which gender closes, so the order of these entries
// matters as much as their types. Moving a boolean away from its neighbours would cost another
// byte and change the layout.
#define CREAT_EARLIER \
    ARRAY(FLD_DESCR, DT_DESCR_ARRAY) /* creat_ptr */, \
    ARRAY(FLD_DESCR, DT_DESCR_ARRAY) /* talk_ptr */, \
    ARRAY(FLD_DESCR, DT_DESCR_ARRAY) /* ask_ptr */, \
    FIELD(FLD_STRREF, creat_rec, shortdesc), \
    FIELD(FLD_SLIST, creat_rec, syns), \
    FIELD(FLD_INT16, creat_rec, name), \
    FIELD(FLD_INT16, creat_rec, adj), \
    FIELD(FLD_INT16, creat_rec, location), \
    FIELD(FLD_INT16, creat_rec, weapon), \
    FIELD(FLD_INT16, creat_rec, points), \
    FIELD(FLD_INT16, creat_rec, counter), \
    FIELD(FLD_INT16, creat_rec, threshold), \
    FIELD(FLD_INT16, creat_rec, timethresh), \
    FIELD(FLD_INT16, creat_rec, timecounter), \
    FIELD(FLD_INT16, creat_rec, pict), \
    FIELD(FLD_INT16, creat_rec, initdesc), \
    FIELD(FLD_BOOL, creat_rec, has_syns), \
    FIELD(FLD_BOOL, creat_rec, groupmemb), \
    FIELD(FLD_BOOL, creat_rec, hostile), \
    FIELD(FLD_BOOL, creat_rec, unused), \
    FIELD(FLD_BOOL, creat_rec, isglobal), \
    FIELD(FLD_BYTE, creat_rec, gender), \
    FIELD(FLD_INT16, creat_rec, oclass)
// As with the noun record, flagnum and seen add 3 bytes behind the common part.
#define CREAT_LATER \
    FIELD(FLD_INT16, creat_rec, flagnum), \
    FIELD(FLD_BOOL, creat_rec, seen)

// 56 + 3 = 59 stored bytes per creature.
const file_info fi_creat[] = {CREAT_EARLIER, CREAT_LATER, END_TABLE};
// Keeps to the 56 bytes of the common part, so a record size taken from one table must not be used
// with the other.
const file_info fi_creat_08[] = {CREAT_EARLIER, END_TABLE};

// The first entry takes its values from a separate 32-bit array, so the command's position is not
// read from cmd_rec. With eight 2-byte values after it a header takes 4 + 16 = 20 bytes, and
// write_recarray puts 819 of them in a chunk.
const file_info fi_cmdhead[] = {
    ARRAY(FLD_CMDREF, DT_LONG_ARRAY),  // cmd_ptr
    FIELD(FLD_INT16, cmd_rec, actor),
    FIELD(FLD_INT16, cmd_rec, verbcmd),
    FIELD(FLD_INT16, cmd_rec, nouncmd),
    FIELD(FLD_INT16, cmd_rec, objcmd),
    FIELD(FLD_INT16, cmd_rec, prep),
    FIELD(FLD_INT16, cmd_rec, cmdsize),
    FIELD(FLD_INT16, cmd_rec, noun_adj),
    FIELD(FLD_INT16, cmd_rec, obj_adj),
    END_TABLE,
};

// Three 2-byte values, 6 bytes per entry.
const file_info fi_verbentry[] = {
    FIELD(FLD_INT16, verbentry_rec, verb),
    FIELD(FLD_INT16, verbentry_rec, prep),
    FIELD(FLD_INT16, verbentry_rec, objnum),
    END_TABLE,
};

// Gives the same 8 bytes as one FLD_DESCR field, start before size, but for records that are
// themselves descr_ptr values in one array.
const file_info fi_descptr[] = {
    FIELD(FLD_INT32, descr_ptr, start),
    FIELD(FLD_INT32, descr_ptr, size),
    END_TABLE,
};

// Offset 0 means that the record is the text buffer itself. Each line takes 81 bytes in the file
// however short its text is, and all 80 character positions are copied, whatever follows the end
// of the text.
const file_info fi_tline[] = {
    {FLD_TEXTLINE, DT_PLAIN, nullptr, 0},
    END_TABLE,
};

// The three bit members are stored as whole bytes, not packed like FLD_BOOL, so a record takes 12
// + 3 = 15 bytes. The size in memory may be larger through padding, which is why callers pass the
// element size separately from the stored one.
const file_info fi_flagrec[] = {
    FIELD(FLD_INT32, flagdef_rec, r),
    FIELD(FLD_INT32, flagdef_rec, n),
    FIELD(FLD_INT32, flagdef_rec, c),
    FIELD(FLD_BYTE, flagdef_rec, rbit),
    FIELD(FLD_BYTE, flagdef_rec, nbit),
    FIELD(FLD_BYTE, flagdef_rec, cbit),
    END_TABLE,
};

// The three 32-bit values alone, 12 bytes; unlike the flag table there is no bit number to store.
const file_info fi_proprec[] = {
    FIELD(FLD_INT32, propdef_rec, r),
    FIELD(FLD_INT32, propdef_rec, n),
    FIELD(FLD_INT32, propdef_rec, c),
    END_TABLE,
};

// Bundles the tables that must be used together, so that code handling either revision can take
// one layout and follow its pointers. Record kinds not named here have the same table in both.
const qgf_layout_rec qgf_layout_full = {fi_gameinfo, fi_noun, fi_creat};
// Differs from the full layout in record length alone: 83, 87 and 56 bytes instead of 100, 90 and
// 59.
const qgf_layout_rec qgf_layout_08 = {fi_gameinfo_08, fi_noun_08, fi_creat_08};
