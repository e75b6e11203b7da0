/*   "catalog" : every diagnostic the compiler gives: its name, level and text   */
#include "diag/catalog.h"

#include <cstring>
#include <string_view>
#include <unordered_map>

// Grouped as the author guide groups the messages. New kinds go at the end
// of their group; a name, once given, is never renamed or reused.
const diag_kind_rec diag_catalog[] = {
    // Files, sections and directives
    {"source-not-found", E_FATAL, "Could not open source file."},
    {"source-tried", E_NOTE, "tried %s"},
    {"include-not-found", E_FATAL, "Couldn't open include file %s."},
    {"include-nesting", E_FATAL, "Too many nested include files."},
    {"include-count", E_FATAL, "More than %s #INCLUDE files opened in one pass."},
    {"source-changed", E_FATAL, "Source file %s changed during compilation."},
    {"section-past-eof", E_FATAL, "Section %s continues past end of file."},
    {"section-begins-here", E_NOTE, "%s begins here; is %s missing?"},
    {"nonstandard-section-end", E_WARNING, "Nonstandard section end directive '%s'."},
    {"unrecognized-directive", E_WARNING, "Unrecognized directive."},
    {"unexpected-directive", E_WARNING, "Unexpected directive at top-level."},
    {"unrecognized-compiler-directive", E_WARNING, "Unrecognized compiler directive."},
    {"comment-not-closed", E_WARNING, "#COMMENT block begun in %s not closed by #END_COMMENT."},
    {"unterminated-comment", E_WARNING, "Unterminated comment."},
    {"version-not-first", E_WARNING, "VERSION should be the first directive in the file."},
    {"version-redefined", E_WARNING, "VERSION redefined."},
    {"invalid-version", E_WARNING, "Invalid VERSION %s; ignoring."},
    {"after-needs-qgfc", E_WARNING, "AFTER requires VERSION QGFC."},
    {"extra-text", E_WARNING, "Ignoring extra text on line: \"%s\"."},
    {"minus-ignored", E_WARNING, "Minus sign ignored; this number cannot be negative."},
    {"unmatched-backslash", E_WARNING, "Unmatched '\\'."},
    {"format-code-outside-quote", E_ERROR, "Format code found outside of quote."},
    {"unknown-format-code", E_WARNING, "Unrecognized format code \\%s\\."},
    {"options-delimiter", E_ERROR, "Invalid delimiter in #OPTIONS."},
    {"options-expected-option", E_WARNING, "Expected option."},
    {"options-invalid-option", E_WARNING, "Invalid option '%s' in #OPTIONS."},
    {"define-end-of-line", E_ERROR, "Unexpected end of line while reading #DEFINE."},
    {"define-too-long", E_FATAL, "#DEFINE expansion too long."},
    {"define-too-deep", E_FATAL, "#DEFINE expansion depth exceeded."},
    {"define-too-many", E_FATAL, "#DEFINE expansion of one line exceeds %s replacements."},
    {"did-you-mean", E_NOTE, "did you mean '%s'?"},
    {"lines-left-out", E_NOTE, "%s more diagnostics on this line were left out."},

    // Labels and numbers
    {"undefined-label", E_ERROR, "Undefined label [%s]."},
    {"label-defined-twice", E_ERROR, "Label [%s] defined twice."},
    {"first-defined-here", E_NOTE, "first defined here"},
    {"label-unused", E_NOTE, "Label [%s] declared but not used."},
    {"label-wrong-type", E_WARNING, "Label [%s] has wrong type."},
    {"label-without-end", E_ERROR, "Label [%s] without end brace."},
    {"label-without-end-decl", E_ERROR, "Label '%s' without end brace."},
    {"number-for-label", E_WARNING, "Expect labels instead of numbers for %ss."},
    {"value-out-of-range", E_WARNING, "Value out of range for %s."},
    {"number-over-16-bits", E_WARNING, "Number %s does not fit in 16 bits."},
    {"expected-label-or-number", E_ERROR, "Expected label or number, found nothing."},
    {"expected-number-or-label", E_WARNING, "Expected number or label, found nothing."},
    {"expected-label", E_ERROR, "Expected label, found nothing."},
    {"expected-number", E_ERROR, "Expected number, found '%s'."},
    {"unrecognized-operand", E_ERROR, "Do not recognize operand '%s'."},
    {"negative-option", E_ERROR, "Negative argument to option '%s'."},
    {"option-too-big", E_ERROR, "Argument to option '%s' is too big."},
    {"mixed-numbers-and-labels", E_FATAL, "Mixing numbers and labels for %ss."},
    {"objects-labels-and-numbers", E_FATAL, "Labels and numbers both used for objects."},
    {"too-many-of-kind", E_FATAL, "Too many %ss."},
    {"negative-declared-number", E_ERROR, "Negative %s number found."},
    {"declared-number-too-large", E_ERROR, "Number for %s is too large."},
    {"label-unknown-type", E_ERROR, "Unrecognized type in '%s....'"},
    {"label-object-number", E_ERROR, "Only 0, 1 and 1000 are allowed here."},
    {"label-no-object", E_NOTE, "LABEL does not create new objects."},
    {"too-many-roompix", E_ERROR, "Too many RoomPIXs defined."},
    {"too-many-flag-nouns", E_ERROR, "Too many flag nouns defined."},
    {"label-too-long", E_ERROR, "Label too long (more than %s characters)."},
    {"multiple-words", E_WARNING, "Multiple words treated as one word."},
    {"not-a-string", E_WARNING, "[%s] is not a string."},
    {"not-a-flag", E_WARNING, "[%s] is not a flag."},
    {"not-a-noun", E_WARNING, "[%s] is not a noun."},
    {"not-a-variable", E_WARNING, "[%s] is not a variable."},
    {"not-a-counter", E_WARNING, "[%s] is not a counter."},
    {"mismatched-substitution", E_WARNING, "Ignoring mismatched '%s'."},
    {"expected-objflag", E_WARNING, "Expected OBJFLAG label."},
    {"expected-objflag-or-prop", E_WARNING, "Expected OBJFLAG or PROP label."},

    // Rooms, nouns and creatures
    {"unrecognized-keyword", E_WARNING, "Unrecognized keyword."},
    {"invalid-room-keyword", E_WARNING, "Invalid keyword in ROOM structure."},
    {"invalid-noun-keyword", E_WARNING, "Invalid keyword in NOUN structure."},
    {"invalid-creature-keyword", E_WARNING, "Invalid keyword in CREATURE structure."},
    {"duplicate-room", E_ERROR, "Duplicate ROOM definition."},
    {"duplicate-noun", E_ERROR, "Duplicate NOUN definition."},
    {"duplicate-creature", E_ERROR, "Duplicate CREATURE definition."},
    {"empty-room", E_ERROR, "Empty room description."},
    {"empty-noun", E_ERROR, "Empty noun description."},
    {"noun-no-adjective", E_ERROR, "NOUN missing adjective and short description."},
    {"noun-no-short", E_ERROR, "NOUN missing short description."},
    {"empty-creature", E_ERROR, "Empty creature description."},
    {"creature-no-adjective", E_ERROR, "CREATURE missing adjective and short description"},
    {"creature-no-short", E_ERROR, "CREATURE missing short description"},
    {"suspicious-short-description", E_NOTE, "Suspicious short description."},
    {"locked-door-ignored", E_WARNING, "LOCKED_DOOR option is ignored for VERSION QGFC."},
    {"room-synonym-verb", E_ERROR, "Invalid initial verb in ROOM_SYNONYM."},
    {"autoexec-no-verb", E_ERROR, "Expected verb, found nothing."},
    {"autoexec-not-verb", E_ERROR, "Expected verb, found '%s'."},
    {"invalid-gender", E_WARNING, "Invalid GENDER."},
    {"flag-out-of-range", E_ERROR, "FLAG value out of range."},
    {"like-previous-only", E_ERROR, "LIKE may only reference previous objects."},
    {"class-previous-only", E_ERROR, "%s may only reference previous objects."},
    {"room-number-small", E_ERROR, "Found room number smaller than 2."},
    {"noun-number-small", E_ERROR, "Found noun number less than 3."},
    {"creature-number-small", E_ERROR, "Found creature number less than 3."},
    {"room-noun-order", E_ERROR, "All room numbers must be smaller than all noun numbers."},
    {"noun-creature-order", E_ERROR, "All noun numbers must be smaller than all creature numbers."},
    {"room-range-1000", E_ERROR, "Room range may not contain 1000."},
    {"noun-range-1000", E_ERROR, "Noun range may not contain 1000."},
    {"creature-range-1000", E_ERROR, "Creature range may not contain 1000."},
    {"object-numbers-exceed", E_FATAL, "Too many objects; object numbers exceed 32767."},
    {"masters-too-many-objects", E_WARNING, "Too many objects for Master's Edition."},
    {"exit-message-base-shifted", E_NOTE,
     "More than 998 rooms; base for illegal direction messages shifted."},
    {"too-many-rooms-and-messages", E_FATAL, "Too many rooms and messages."},
    {"invalid-starting-room", E_WARNING, "Invalid value for STARTING_ROOM; set to first room."},

    // Texts
    {"no-end-quote", E_ERROR, "No end-quote found."},
    {"duplicate-standard-message", E_WARNING, "Duplicate STANDARD Message."},
    {"duplicate-description", E_ERROR, "Duplicate description."},
    {"user-string-truncated", E_WARNING, "User string longer than 80 characters; truncated."},
    {"roompix-out-of-range", E_ERROR, "RoomPIX out of range."},
    {"text-block-begins-here", E_NOTE, "the text of %s begins here"},

    // Command heads
    {"invalid-subroutine-name", E_ERROR, "Invalid subroutine name %s."},
    {"command-without-verb", E_WARNING, "Command without verb; assuming ANY."},
    {"unrecognized-preposition", E_ERROR, "Unrecognized preposition '%s'; ignoring."},
    {"unrecognized-verb", E_ERROR, "Unrecognized verb '%s'."},
    {"redirect-only-word", E_ERROR, "'%s' only allowed in RedirecTo."},
    {"expected-word-after-dollar", E_ERROR, "Expected word after '$'."},
    {"invalid-substitution", E_ERROR, "$%s$ not a valid substitution."},
    {"unexpected-comma", E_WARNING, "Unexpected comma in COMMAND."},
    {"any-for-anybody", E_WARNING, "Use of ANY where ANYBODY is expected."},
    {"unrecognized-word", E_ERROR, "Unrecognized word '%s'."},
    {"adjective-ignored", E_NOTE, "Adjective '%s' will be ignored."},
    {"unrecognized-object", E_ERROR, "Do not recognize object '%s'."},
    {"extra-comma", E_WARNING, "Extra comma ignored."},
    {"command-too-long", E_FATAL, "Command too long: more than 32767 cells."},
    {"created-verb", E_NOTE, "Created new verb '%s'."},
    {"redirect-first-header", E_WARNING, "First command header is REDIRECT object!"},

    // Command bodies
    {"invalid-token", E_ERROR, "Invalid metacommand token '%s'."},
    {"noun-wrong-type", E_ERROR, "NOUN not of the correct type."},
    {"object-wrong-type", E_ERROR, "OBJECT not of the correct type."},
    {"name-wrong-type", E_ERROR, "NAME not of the correct type."},
    {"expected-variable", E_WARNING, "Expected variable, not object property."},
    {"first-argument-variable", E_WARNING, "First argument must be variable or object property."},
    {"and-not-needed", E_WARNING, "AND not needed."},
    {"or-after-action", E_WARNING, "OR follows action token."},
    {"message-after-condition", E_ERROR, "%s must come after conditional token."},
    {"not-on-action", E_ERROR, "NOT applied to action token."},
    {"or-on-action", E_ERROR, "OR applied to action token."},
    {"token-phased-out", E_WARNING, "Token '%s' is being phased out; use not recommended."},
    {"double-not", E_WARNING, "Double NOT found."},
    {"range-order", E_ERROR, "First argument of range should be smaller than second."},
    {"spurious-or", E_ERROR, "Spurious OR found."},
    {"token-never-reached", E_WARNING, "Metacommand token never reached."},
    {"not-without-condition", E_ERROR, "NOT not followed by conditional token."},
    {"once-per-turn-multinoun", E_NOTE, "OncePerTurn found; turning on FIX_MULTINOUN."},
    {"once-per-turn-needs-multinoun", E_WARNING,
     "OncePerTurn requires FIX_MULTINOUN to be set (in the CONFIG section)."},
    {"time-command-183", E_WARNING, "This time command may not work in a 1.83 game."},
    {"time-command-needs-183", E_WARNING,
     "This time command is 1.83-specific, but you are not compiling it as a 1.83 game."},
    {"switch-to-183", E_NOTE, "Found %s; switching to VERSION 1.83."},
    {"two-cycle-needs-183", E_WARNING,
     "BeforeCommand and AfterCommand require VERSION 1.83 in order to work."},

    // Token sequences
    {"sequence-id-not-positive", E_ERROR, "Token sequence id must be positive."},
    {"sequence-id-order", E_WARNING, "Token sequence id out of numerical order."},
    {"next-without-target", E_ERROR, "NEXT %s without target."},
    {"prev-without-target", E_ERROR, "PREV %s without target."},
    {"invalid-next-argument", E_ERROR, "Invalid argument to NEXT."},
    {"jump-id-not-positive", E_ERROR, "Token sequence ID must be positive."},
    {"jump-id-too-large", E_ERROR, "Token sequence ID too large."},

    // Vocabulary and configuration
    {"too-many-config-words", E_WARNING, "Too many words on configurtion line."},
    {"unrecognized-config-option", E_WARNING, "Unrecognized configuration option."},
    {"invalid-status-line", E_ERROR, "Invalid 1.83 STATUS_LINE option."},
    {"verb-synonyms-ignored", E_WARNING, "Multiple sets of synonyms for the verb '%s' ignored."},
    {"roomflag-out-of-range", E_ERROR, "RoomFLAG value out of range."},
    {"menu-object-count", E_WARNING,
     "Invalid object count in verb menu line (a digit from 1 to 3 expected); line skipped."},
    {"invalid-object-type", E_WARNING, "Invalid object type."},
    {"object-kind-expected", E_ERROR, "ROOM, NOUN, or CREATURE expected."},

    // Limits of the tables
    {"too-many-synonyms", E_FATAL, "Too many synonyms."},
    {"dictionary-overflow", E_FATAL, "Hash table overflow"},

    // Files and the system
    {"old-format-attributes", E_ERROR,
     "Option -m: the earlier record layout cannot hold object flags and properties, which this "
     "command uses."},
    {"old-format-left-out", E_WARNING,
     "Option -m leaves out what the earlier record layout cannot hold: %s."},
    {"file-error", E_FATAL, "Cannot %s file %s: %s."},
    {"unexpected-end-of-file", E_FATAL, "Unexpected end of file."},
    {"file-value-out-of-range", E_WARNING, "File value out of range"},
    {"unknown-file-version", E_WARNING, "Unrecognize AGT version"},
    {"out-of-memory", E_FATAL, "Memory allocation error: Out of memory."},
    {"oversized-allocation", E_FATAL, "Memory allocation error: Over-sized structure requested."},
    {"out-of-memory-realloc", E_FATAL, "Memory reallocation error: Out of memory."},
    {"oversized-reallocation", E_FATAL,
     "Memory reallocation error: Oversized structure requested."},
    {"out-of-memory-copy", E_FATAL, "Memory duplication error: Out of memory."},
    {"output-lost", E_FATAL, "Cannot write to %s."},
    {"max-errors", E_NOTE, "stopping after %s errors (--max-errors)"},
    {"warnings-as-errors", E_ERROR, "Warnings treated as errors; no game file created."},

    // Broken invariants of the compiler itself
    {"internal-pass-mismatch", E_FATAL, "INTERNAL ERROR: More commands in pass 2 than in pass 1."},
    {"internal-static-strings", E_ERROR, "INTERNAL ERROR: Static strings of the two passes differ."},
    {"internal-otype", E_FATAL, "INTERNAL ERROR: Invalid otype in p_objdeclare()."},
    {"internal-init-room", E_FATAL, "INTERNAL ERROR: init_room() called twice."},
    {"internal-section-class", E_FATAL, "INTERNAL ERROR: Invalid section class."},
    {"internal-file-stack", E_FATAL, "INTERNAL ERROR: File stack underflow."},
    {"internal-filetype", E_FATAL, "INTERNAL ERROR: Invalid filetype."},
    {"internal-file-class", E_FATAL, "INTERNAL ERROR: Invalid file class."},
    {"internal-string-list", E_FATAL, "INT ERROR: invalid string-list type."},
    {"internal-field-type", E_FATAL, "Unreconized field type"},
    {"internal-recblock", E_FATAL, "Invalid argument to write_recblock."},
    {"assertion-failed", E_FATAL, "Assertion failed: %s, file %s, line %s"},
    {"system-error", E_FATAL, "%s"},
};
// The count is taken from the array's own size, so a row added above is counted without a second
// edit. It has to be computed here, because the header declares the array without a bound and
// sizeof cannot be applied to such a declaration elsewhere. The extern declaration in the header
// also gives this const external linkage; a const at file level would otherwise be private to this
// source file, and users in other files would fail to link.
const size_t diag_catalog_size = sizeof diag_catalog / sizeof diag_catalog[0];

// Splits pattern at its first %s into a literal head, the hole and a rest, checks the head in
// place, then calls itself with the rest at each later position of text until one fits. The match
// covers the whole text, not a part of it. For "NEXT %s without target." and "NEXT 12 without
// target." the head is the 5 characters "NEXT "; the rest is tried at "12 without...", then at "2
// without...", and fits at " without target.", so the hole stood for "12". Neither argument may be
// null.
bool diag_text_matches(const char *pattern, const char *text) {
  // Only the two characters %s make a hole; a percent sign followed by anything else is compared
  // literally.
  const char *hole = strstr(pattern, "%s");
  // End of the recursion: with no hole left, the remaining text must equal the remaining pattern
  // to its last character. This is what ties the match to the end of text, so words left over
  // after the pattern make it fail.
  if (hole == nullptr) return strcmp(pattern, text) == 0;
  size_t head = static_cast<size_t>(hole - pattern);
  // strncmp stops at the end of a text shorter than the head and reports a difference. Past this
  // line text therefore has at least head characters, and text + head points at most at its
  // terminator, which the loop below relies on.
  if (strncmp(pattern, text, head) != 0) return false;
  // The hole takes the shortest text after which the rest matches.
  for (const char *t = text + head;; t++) {
    if (diag_text_matches(hole + 2, t)) return true;
    // The end is tested after the trial above, so the empty remainder of text is tried as well. A
    // pattern that ends in %s depends on this: for "tried %s" the rest is empty and equals text
    // only at the terminator. With the two lines swapped such a pattern would never match.
    if (*t == '\0') return false;
  }
}

// Index from the text of a kind to its row, used by diag_kind_of for exact lookups. The keys are
// views of the string literals in the catalog and the values point at its elements; both last as
// long as the program, so nothing is copied and nothing needs freeing. Keys compare by content,
// not by address, so a format written as a separate literal in another source file still finds its
// row.
static const std::unordered_map<std::string_view, const diag_kind_rec *> &by_text() {
  // The lambda runs once, on the first call, and later calls reuse the finished map. Being local
  // to the function, the map does not depend on the order in which the source files initialize
  // their globals, and the language guards the first call against concurrent callers.
  static const std::unordered_map<std::string_view, const diag_kind_rec *> m = [] {
    std::unordered_map<std::string_view, const diag_kind_rec *> t;
    // k must stay a reference: its address is stored, and the address of a loop copy would dangle
    // after the iteration. emplace leaves an existing key alone, so if two rows had the same text
    // the earlier one would be found, in line with the first-match rule of the scan in
    // diag_kind_of.
    for (const diag_kind_rec &k : diag_catalog) t.emplace(k.text, &k);
    return t;
  }();
  return m;
}

// Goes from the surest evidence to the weakest: the format as an exact key, then the finished
// message as an exact key, then the finished message against each pattern with a hole. The first
// two are hash lookups; the scan is reached only when both miss. The result points into
// diag_catalog, so callers can keep it and must not free it.
const diag_kind_rec *diag_kind_of(const char *fmt, const char *formatted) {
  const auto &m = by_text();
  // Exact lookups have to come before the pattern scan, because a fixed text can also fit a
  // pattern of another kind. "Too many synonyms." fits "Too many %ss." with "synonym" in the hole,
  // and that row stands earlier in the catalog; the exact lookup returns too-many-synonyms before
  // the scan could pick too-many-of-kind. The format goes first because it still has its %s and so
  // equals the catalog text whatever the arguments were.
  for (const char *s : {fmt, formatted}) {
    // Either argument may be null and is then passed over; the lookup below turns s into a
    // string_view, which is undefined for a null pointer.
    if (s == nullptr) continue;
    auto it = m.find(s);
    if (it != m.end()) return it->second;
  }
  // The scan below needs a finished message to compare, and the string functions it uses do not
  // accept null. A call with just an unknown format ends here.
  if (formatted == nullptr) return nullptr;
  // Rows are tried in catalog order and the first fit wins, so where two patterns fit one message,
  // their order in the table decides. Rows without %s are skipped, as the exact lookup has already
  // ruled them out. The bare "%s" row is skipped because it would fit any message whatever, and
  // every unknown text would then be reported as system-error instead of giving null.
  for (const diag_kind_rec &k : diag_catalog)
    if (strcmp(k.text, "%s") != 0 && strstr(k.text, "%s") != nullptr &&
        diag_text_matches(k.text, formatted))
      return &k;
  // Reached when the message fits no row, or none but the bare "%s". Callers have to be ready for
  // null here.
  return nullptr;
}

// Compares whole names, case included, so "expected" does not find "expected-label". The option
// parser in control.cpp relies on this to tell a known name from a misspelt one. name must not be
// null, as it goes straight to strcmp.
const diag_kind_rec *diag_kind_named(const char *name) {
  // A plain walk through the table without an index. Should a name occur twice, the earlier row
  // would hide the later one from lookups by name.
  for (const diag_kind_rec &k : diag_catalog)
    if (strcmp(k.name, name) == 0) return &k;
  // Null is an ordinary answer, not a failure: named_kind in control.cpp takes it as the sign to
  // build its usage error with a suggestion.
  return nullptr;
}
