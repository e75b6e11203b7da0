/*   "game" : top-level game parser, one-line directives and dialects   */
#include "compile/game.h"

#include "compile/passes.h"

#include "auxfiles/config.h"
#include "command/metatoken.h"
#include "compile/passes.h"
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
  // Takes the hhmm clock value apart, replaces one part and puts it together again, so HOURS,
  // MINUTES, AM_TIME and PM_TIME each change their own share of gd.start_time. The value 1530
  // splits into minutes 30, hours 15 % 12 = 3 and pm 1.
  int16_t minutes = gd.start_time % 100;
  int16_t hours = (gd.start_time / 100) % 12;
  int16_t pm = gd.start_time / 1200;
  if (part == 0) minutes = val;
  else if (part == 1) hours = val;
  else pm = val;
  // The afternoon flag adds 1200, that is twelve hours in hhmm form. From 0, HOURS 3 gives 300,
  // MINUTES 30 then gives 330, and PM_TIME gives 1530.
  gd.start_time = hours * 100 + minutes + pm * 1200;
}

// Puts the common values in place first, then lets the case for gd.verflag change what its dialect
// does differently. Values set earlier in the pass by directives such as MAX_LIVES, STARTING_TIME
// or TITLE_BOX are overwritten, which is why VERSION belongs before them.
void version_defaults() {
  gd.bold_mode = sw.strict_type = gd.intro_first = sw.nomatch_active = 0;
  sw.ignore_extra_text = 1;
  gd.max_lives = 3;
  gd.start_time = 1200;
  gd.delta_time = 5;
  gd.PURE_ANSWER = gd.PURE_HOSTILE = gd.PURE_GETHOSTILE = gd.PURE_GRAMMAR = gd.PURE_AFTER = 1;
  gd.PURE_SUBNAME = gd.PURE_DUMMY = gd.PURE_PROSUB = 0;
  gd.PURE_AND = gd.PURE_METAVERB = gd.PURE_DISAMBIG = gd.PURE_ALL = 2;
  // Copies the switch as it stands at this moment. An AFTER section further down sets the switch
  // in p_directive, not this field.
  gd.TWO_CYCLE = sw.implicit_two_cycle;
  // Depends on the order of version_id: a dialect numbered above v_default gets the title box and
  // PURE_ROOMTITLE 0 unless its case below says otherwise. v_default itself passes this test too,
  // but its case replaces both values.
  if (gd.verflag >= v_default) {
    gd.box_title = 1;
    gd.PURE_ROOMTITLE = 0;
  } else {
    gd.box_title = 0;
    gd.PURE_ROOMTITLE = 2;
  }
  switch (gd.verflag) {
    case v_gags:
      gd.aver = 1;
      // Alters the defaults for nouns, not a switch, and is not among the values reset at the top
      // of this function.
      gd.default0_noun.open = 1;
      break;
    case v_class:
      gd.aver = 5;
      break;
    case v_183:
      gd.aver = 7;
      gd.bold_mode = 1;
      gd.intro_first = 1;
      gd.max_lives = 1;
      // set_183_time builds on this value, so it has to start at 0. From the common 1200 the
      // afternoon flag would already be set, and HOURS 3 would give 1500 instead of 300.
      gd.start_time = 0;
      gd.delta_time = 0;
      gd.TWO_CYCLE = 1;
      gd.PURE_AFTER = 0;
      break;
    case v_default:
      gd.aver = 16;
      gd.box_title = 2;  // decided by the object layout
      gd.PURE_ROOMTITLE = 2;
      break;
    case v_master:
      gd.aver = 15;
      break;
    case v_qgf:
      gd.aver = 16;
      // PURE_HOSTILE and PURE_GETHOSTILE are left out of this chain and keep the common value 1.
      gd.PURE_ANSWER = gd.PURE_AND = gd.PURE_METAVERB = gd.PURE_PROSUB = gd.PURE_DISAMBIG =
          gd.PURE_ALL = gd.PURE_GRAMMAR = gd.PURE_AFTER = 0;
      gd.max_lives = 1;
      sw.strict_type = 1;
      sw.ignore_extra_text = 0;
      sw.nomatch_active = 1;
      break;
    default:
      // The common values stay in force for an id without a case, so a new version_id needs one
      // here.
      rprintf("INT ERR: Invalid verflag.\n");
      break;
  }
}

// p_version -> VERSION word
static void p_version() {
  // v_default has no word in this table: it is in force only as long as no VERSION line has named
  // another dialect.
  static const struct {
    const char *name;
    version_id id;
  } dialects[] = {{"qgfc", v_qgf}, {"classic", v_class}, {"gags", v_gags},
                  {"masters", v_master}, {"1.83", v_183}};
  // game_begin_pass puts verflag back to v_default, so another value here means an earlier VERSION
  // line in the same pass. The later line still takes effect.
  if (gd.verflag != v_default) reporterror(PASS_1, E_WARNING, "VERSION redefined.", nullptr);
  p_space();
  for (const auto &d : dialects)
    if (keymatch(d.name)) {
      // Must be stored before the call, since version_defaults chooses its settings by gd.verflag.
      gd.verflag = d.id;
      version_defaults();
      return;
    }
  // An unknown word leaves both the dialect and its settings as they were.
  reporterror(PASS_1, E_WARNING, "Invalid VERSION %s; ignoring.", sc.lineptr);
}

// p_config -> CONFIG / option lines / END_CONFIG
static void p_config() {
  // A line that parse_config_line turns down costs a warning only; the loop goes on with the next
  // option.
  while (nextline(LINE_CODE, "config"))
    if (!parse_config_line(sc.lineptr, true))
      reporterror(PASS_1, E_WARNING, "Too many words on configurtion line.", nullptr);
}

// Whether the top-level line of key is complete after its value (or after
// key itself), so that text after it is extra.
static bool one_line_directive(key_type key) {
  // A directive added to p_directive that ends on its own line needs a case here, or text after it
  // goes unnoticed. Sections and VERSION stay out. FREEZE makes its own check and returns before
  // this one is asked.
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
  // A line may start with a character that belongs to no word; then everything up to the first
  // space or tab is marked, for example four characters of "+abc 3".
  if (len == 0) len = strcspn(kw, " \t");
  if (len == 0) return;
  about_word(kw, len);
  suggest_rec s(std::string_view(kw, len));
  // Relies on key_type keeping the top-level keywords in one run from kAskDescr to kLabel, with
  // keyword_list in the same order. A keyword placed outside that run is not suggested.
  for (int k = kAskDescr; k <= kLabel; k++)
    if (k != kRem) s.offer(keyword_list[k]);
  diag_did_you_mean(in_case_of(s.best(), s.word));
}

// p_directive -> keyword rest-of-line | section
// One top-level line whose keyword has been read; false for lines that
// leave just_started alone.
static bool p_directive(key_type key, const char *kw) {
  // The error count before the directive; comparing it after the switch shows whether this very
  // line raised an error.
  int16_t errors = e_cnt[E_ERROR];
  switch (key) {
    // Blank lines and remarks may stand before VERSION without causing its "first directive"
    // warning.
    case kEOL:
    case kRem:
      return false;
    case kAskDescr: p_objdesc(T_ASK); break;
    case kAnswer: p_answer(); break;
    case kCommand: p_command(false); break;
    case kAfter:
      if (gd.verflag == v_qgf) {
        sw.implicit_two_cycle = 1;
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
    case kIntroduction: p_descr(&gd.intro_ptr, "intro"); break;
    case kInstructions: p_descr(&gd.ins_ptr, "instructions"); break;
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
    case kTitle: p_descr(&gd.title_ptr, "title"); break;
    case kVariable: p_declare_seq(AGT_VAR); break;
    case kVerb:
    case kVerbs:
    case kSynonyms: p_verb(); break;
    case kVocabulary: p_vocab(); break;
    case kPreposition:
    case kPrep: p_preplist(); break;
    case kFreeze:
      gd.freeze_mode = 1;
      // The check is made here because returning false skips the shared one at the end. The false
      // also means that a VERSION line after FREEZE still counts as first.
      if (pass == PASS_2) check_extra_text(PASS_2);
      return false;
    case kMaxLives: gd.max_lives = p_option(-1, "Max Lives"); break;
    case kMaximumScore: gd.max_score = p_option(-1, "Max Score"); break;
    case kResurrectionRoom:
      gd.resurrect_room = p_prop(AGT_ROOM, "Resurrection_Room");
      break;
    case kStartingRoom: gd.start_room = p_prop(AGT_ROOM, "Starting_Room"); break;
    case kScoreOption: gd.score_mode = p_option(8, "Score_Option"); break;
    case kStatusOption: gd.statusmode = p_option(5, "Status_Option"); break;
    case kStatusLine:
      // The option is an index into five entries, so it must lie in 0..4. STATUS_LINE 2 gives mode
      // 4; STATUS_LINE 0 gives 64, which is reported and replaced by 0, so the marker does not
      // stay in gd.statusmode.
      gd.statusmode = convert_183_status[p_option(4, "Status_Line(1.83)")];
      if (gd.statusmode == 64) {
        reporterror(PASS_2, E_ERROR, "Invalid 1.83 STATUS_LINE option.", nullptr);
        gd.statusmode = 0;
      }
      break;
    case kStartingTime: gd.start_time = p_prop(AGT_TIME, "Starting_Time"); break;
    case kDeltaTime:
    // Both directives write the same field, so the later one in the source wins.
    case kRandomTime: gd.delta_time = p_prop(AGT_TIME, "Delta_Time"); break;
    case kTreasureRoom: gd.treas_room = p_prop(AGT_ROOM, "Treasure_Room"); break;
    case kNoDebug: gd.debug_mode = 0; break;
    case kLongString: sw.multiword_ustr = 1; break;
    case kRoomPix: p_stringlist(AGT_PIX); break;
    case kStandard: p_errmsg(); break;
    case kObjflag: p_userattr(AGT_OBJFLAG); break;
    case kProp: p_userattr(AGT_PROP); break;
    case kHours: set_183_time(1, p_prop(AGT_NUM, "Hours")); break;
    case kMinutes: set_183_time(0, p_prop(AGT_NUM, "Minutes")); break;
    case kAmTime: set_183_time(2, 0); break;
    case kPmTime: set_183_time(2, 1); break;
    case kMilitaryTime: gd.milltime_mode = 1; break;
    case kIntroFirst: gd.intro_first = 1; break;
    case kTitleBox: gd.box_title = 1; break;
    case kNoTitleBox: gd.box_title = 0; break;
    case kVersion:
      if (!just_started)
        reporterror(PASS_1, E_WARNING, "VERSION should be the first directive in the file.",
                    nullptr);
      p_version();
      break;
    case kConfig: p_config(); break;
    case kLabel: p_declaration(); break;
    case IllKey:
      // The mark and the suggestion are prepared before the warning they go with is issued.
      if (pass == PASS_2) directive_hint(kw);
      reporterror(PASS_2, E_WARNING, "Unrecognized directive.", nullptr);
      return false;
    default:
      // The keyword is a known one here, so its length comes from keyword_list and no suggestion
      // is made.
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
void game_begin_pass() {
  // Without this reset the second pass would start in the dialect the first one ended with, and
  // its VERSION line would count as a redefinition.
  gd.verflag = v_default;
  set_obj_defaults();
  just_started = true;
}

// Runs one pass, up to the end of the source. Section parsers such as p_config read their own
// lines through nextline as far as the end directive, so this loop gets the line after it.
int p_game() {
  begin_pass();
  for (;;) {
    // Tested before each line of pass 2. A signature of 70000 becomes -70000, which no longer
    // meets the condition, so the sign does not flip back on the next line.
    if (pass == PASS_2 && gd.game_sig >= 65536) gd.game_sig = -gd.game_sig;
    if (!nextline(LINE_CODE, nullptr)) return 0;
    p_space();
    // Taken before p_key reads the keyword, because the messages about unknown or misplaced
    // directives need the place where the word starts.
    const char *kw = sc.lineptr;
    if (p_directive(p_key(), kw)) just_started = false;
  }
}
