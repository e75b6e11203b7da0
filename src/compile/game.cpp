/*   "game" : top-level game parser, one-line directives and dialects   */
#include "compile/game.h"

#include "auxfiles/config.h"
#include "command/metatoken.h"
#include "compile/vocab.h"
#include "descr/descr.h"
#include <string>

#include "diag/detail.h"
#include "diag/diag.h"
#include "diag/suggest.h"
#include "gamedata/gamedata.h"
#include "objects/objdefaults.h"
#include "objects/objects.h"
#include "source/keyword.h"
#include "source/linereader.h"
#include "source/scanner.h"
#include "switches/switches.h"
#include "symbol/decl.h"
#include "symbol/operand.h"
#include "util/memory.h"

// 1.83 STATUS_LINE value -> statusmode; 64 marks a value without meaning.
static const int16_t convert_183_status[5] = {64, 0, 4, 3, 1};

// Set at the start of a pass, cleared by the first counted directive.
static bool just_started;

// part: 0 minutes, 1 hours, 2 afternoon flag.
static void set_183_time(int part, int val) {
  int16_t minutes = start_time % 100;
  int16_t hours = (start_time / 100) % 12;
  int16_t pm = start_time / 1200;
  if (part == 0) minutes = val;
  else if (part == 1) hours = val;
  else pm = val;
  start_time = hours * 100 + minutes + pm * 1200;
}

void version_defaults() {
  bold_mode = strict_type = intro_first = nomatch_active = 0;
  ignore_extra_text = 1;
  max_lives = 3;
  start_time = 1200;
  delta_time = 5;
  PURE_ANSWER = PURE_HOSTILE = PURE_GETHOSTILE = PURE_GRAMMAR = PURE_AFTER = 1;
  PURE_SUBNAME = PURE_DUMMY = PURE_PROSUB = 0;
  PURE_AND = PURE_METAVERB = PURE_DISAMBIG = PURE_ALL = 2;
  TWO_CYCLE = implicit_two_cycle;
  if (verflag >= v_default) {
    box_title = 1;
    PURE_ROOMTITLE = 0;
  } else {
    box_title = 0;
    PURE_ROOMTITLE = 2;
  }
  switch (verflag) {
    case v_gags:
      aver = 1;
      default0_noun.open = 1;
      break;
    case v_class:
      aver = 5;
      break;
    case v_183:
      aver = 7;
      bold_mode = 1;
      intro_first = 1;
      max_lives = 1;
      start_time = 0;
      delta_time = 0;
      TWO_CYCLE = 1;
      PURE_AFTER = 0;
      break;
    case v_default:
      aver = 16;
      box_title = 2;  // decided by the object layout
      PURE_ROOMTITLE = 2;
      break;
    case v_master:
      aver = 15;
      break;
    case v_qgf:
      aver = 16;
      PURE_ANSWER = PURE_AND = PURE_METAVERB = PURE_PROSUB = PURE_DISAMBIG =
          PURE_ALL = PURE_GRAMMAR = PURE_AFTER = 0;
      max_lives = 1;
      strict_type = 1;
      ignore_extra_text = 0;
      nomatch_active = 1;
      break;
    default:
      rprintf("INT ERR: Invalid verflag.\n");
      break;
  }
}

// p_version -> VERSION word
static void p_version() {
  static const struct {
    const char *name;
    version_id id;
  } dialects[] = {{"qgfc", v_qgf}, {"classic", v_class}, {"gags", v_gags},
                  {"masters", v_master}, {"1.83", v_183}};
  if (verflag != v_default) reporterror(PASS_1, E_WARNING, "VERSION redefined.", nullptr);
  p_space();
  for (const auto &d : dialects)
    if (keymatch(d.name)) {
      verflag = d.id;
      version_defaults();
      return;
    }
  reporterror(PASS_1, E_WARNING, "Invalid VERSION %s; ignoring.", lineptr);
}

// p_config -> CONFIG / option lines / END_CONFIG
static void p_config() {
  while (nextline(0, "config"))
    if (!parse_config_line(lineptr, true))
      reporterror(PASS_1, E_WARNING, "Too many words on configurtion line.", nullptr);
}

// Whether the top-level line of key is complete after its value (or after
// key itself), so that text after it is extra.
static bool one_line_directive(key_type key) {
  switch (key) {
    case kFreeze: case kMaxLives: case kMaximumScore: case kResurrectionRoom:
    case kStartingRoom: case kScoreOption: case kStatusOption: case kStatusLine:
    case kStartingTime: case kDeltaTime: case kRandomTime: case kTreasureRoom:
    case kNoDebug: case kLongString: case kHours: case kMinutes: case kAmTime:
    case kPmTime: case kMilitaryTime: case kIntroFirst: case kTitleBox:
    case kNoTitleBox: return true;
    default: return false;
  }
}

// The word at kw, which is no keyword: marked, with the closest top-level
// keyword as a hint.
static void directive_hint(const char *kw) {
  size_t len = word_length(kw);
  if (len == 0) len = strcspn(kw, " \t");
  if (len == 0) return;
  about_word(kw, len);
  suggest_rec s(std::string_view(kw, len));
  for (int k = kAskDescr; k <= kLabel; k++)
    if (k != kRem) s.offer(keyword_list[k]);
  diag_did_you_mean(in_case_of(s.best(), s.word));
}

// p_directive -> keyword rest-of-line | section
// One top-level line whose keyword has been read; false for lines that
// leave just_started alone.
static bool p_directive(key_type key, const char *kw) {
  int16_t errors = e_cnt[E_ERROR];
  switch (key) {
    case kEOL:
    case kRem:
      return false;
    case kAskDescr: p_objdesc(T_ASK); break;
    case kAnswer: p_answer(); break;
    case kCommand: p_command(false); break;
    case kAfter:
      if (verflag == v_qgf) {
        implicit_two_cycle = 1;
        p_command(true);
      } else {
        reporterror(PASS_1, E_WARNING, "AFTER requires VERSION QGFC.", nullptr);
      }
      break;
    case kCreature: p_creat(); break;
    case kCreatureDescr: p_objdesc(T_CREAT); break;
    case kCounter: p_declare_seq(AGT_CNT); break;
    case kFlag: p_declare_seq(AGT_FLAG); break;
    case kFlagNouns: p_flagnoun(); break;
    case kFonts: p_stringlist(AGT_FONT); break;
    case kGlobalNouns: p_globalnoun(); break;
    case kHelp: p_objdesc(T_HELP); break;
    case kIntro:
    case kIntroduction: p_descr(&intro_ptr, "intro"); break;
    case kInstructions: p_descr(&ins_ptr, "instructions"); break;
    case kMessage: p_message(); break;
    case kNoun: p_noun(); break;
    case kNounDescr: p_objdesc(T_NOUN); break;
    case kPushDescr: p_objdesc(T_PUSH); break;
    case kPullDescr: p_objdesc(T_PULL); break;
    case kPlayDescr: p_objdesc(T_PLAY); break;
    case kPictures: p_stringlist(AGT_PIC); break;
    case kQuestion: p_question(); break;
    case kRoom: p_room(); break;
    case kRoomDescr: p_objdesc(T_ROOM); break;
    case kSpecial: p_objdesc(T_SPECIAL); break;
    case kSubroutines: p_sublist(); break;
    case kSounds: p_stringlist(AGT_SONG); break;
    case kStrings: p_stringlist(AGT_STR); break;
    case kTurnDescr: p_objdesc(T_TURN); break;
    case kText: p_objdesc(T_TEXT); break;
    case kTalkDescr: p_objdesc(T_TALK); break;
    case kTitle: p_descr(&title_ptr, "title"); break;
    case kVariable: p_declare_seq(AGT_VAR); break;
    case kVerb:
    case kVerbs:
    case kSynonyms: p_verb(); break;
    case kVocabulary: p_vocab(); break;
    case kPreposition:
    case kPrep: p_preplist(); break;
    case kFreeze:
      freeze_mode = 1;
      if (pass == PASS_2) check_extra_text(PASS_2);
      return false;
    case kMaxLives: max_lives = p_option(-1, "Max Lives"); break;
    case kMaximumScore: max_score = p_option(-1, "Max Score"); break;
    case kResurrectionRoom:
      resurrect_room = p_prop(AGT_ROOM, "Resurrection_Room");
      break;
    case kStartingRoom: start_room = p_prop(AGT_ROOM, "Starting_Room"); break;
    case kScoreOption: score_mode = p_option(8, "Score_Option"); break;
    case kStatusOption: statusmode = p_option(5, "Status_Option"); break;
    case kStatusLine:
      statusmode = convert_183_status[p_option(4, "Status_Line(1.83)")];
      if (statusmode == 64) {
        reporterror(PASS_2, E_ERROR, "Invalid 1.83 STATUS_LINE option.", nullptr);
        statusmode = 0;
      }
      break;
    case kStartingTime: start_time = p_prop(AGT_TIME, "Starting_Time"); break;
    case kDeltaTime:
    case kRandomTime: delta_time = p_prop(AGT_TIME, "Delta_Time"); break;
    case kTreasureRoom: treas_room = p_prop(AGT_ROOM, "Treasure_Room"); break;
    case kNoDebug: debug_mode = 0; break;
    case kLongString: multiword_ustr = 1; break;
    case kRoomPix: p_stringlist(AGT_PIX); break;
    case kStandard: p_errmsg(); break;
    case kObjflag: p_userattr(AGT_OBJFLAG); break;
    case kProp: p_userattr(AGT_PROP); break;
    case kHours: set_183_time(1, p_prop(AGT_NUM, "Hours")); break;
    case kMinutes: set_183_time(0, p_prop(AGT_NUM, "Minutes")); break;
    case kAmTime: set_183_time(2, 0); break;
    case kPmTime: set_183_time(2, 1); break;
    case kMilitaryTime: milltime_mode = 1; break;
    case kIntroFirst: intro_first = 1; break;
    case kTitleBox: box_title = 1; break;
    case kNoTitleBox: box_title = 0; break;
    case kVersion:
      if (!just_started)
        reporterror(PASS_1, E_WARNING, "VERSION should be the first directive in the file.",
                    nullptr);
      p_version();
      break;
    case kConfig: p_config(); break;
    case kLabel: p_declaration(); break;
    case IllKey:
      if (pass == PASS_2) directive_hint(kw);
      reporterror(PASS_2, E_WARNING, "Unrecognized directive.", nullptr);
      return false;
    default:
      if (pass == PASS_2) about_word(kw, strlen(keyword_list[key]));
      reporterror(PASS_2, E_WARNING, "Unexpected directive at top-level.", nullptr);
      return false;
  }
  // An error (an undefined label) leaves its value behind: no second word.
  if (pass == PASS_2 && one_line_directive(key) && e_cnt[E_ERROR] == errors)
    check_extra_text(PASS_2);
  return true;
}

// p_game -> section | directive ...  (the whole source of one pass)
int p_game() {
  verflag = v_default;
  switches_begin_pass();
  set_obj_defaults();
  just_started = true;
  for (;;) {
    if (pass == PASS_2 && game_sig >= 65536) game_sig = -game_sig;
    if (!nextline(0, nullptr)) return 0;
    p_space();
    const char *kw = lineptr;
    if (p_directive(p_key(), kw)) just_started = false;
  }
}
