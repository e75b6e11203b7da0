#!/usr/bin/env python3
"""Writes a synthetic but valid game source of a chosen size.

The game is labelled throughout (rooms, nouns, creatures, messages, flags,
variables, counters, questions, user strings, subroutines) and spread over a
main file and include files:

  NAME.agt            directives, declarations, vocabulary, includes
  NAME_rooms.agt      ROOM sections with exits, room descriptions, help, special
  NAME_nouns.agt      NOUN sections with synonyms, descriptions, text, push
  NAME_creatures.agt  CREATURE sections, descriptions, talk, ask
  NAME_msgs.agt       MESSAGE sections (the second half in a nested include)
  NAME_cmds.agt       COMMAND sections with token bodies, subroutines

Sizes: --scale S makes every count S times the unit game (S=16 is close to
the format's limits); --preset max makes the largest game the limits allow:
about 8000 dictionary words, 32000 synonym entries, the largest message count
that the exit-message base allows, 1200 rooms, 6400 commands and tens of MB
of description text. The output is a pure function of the options.

--mix typical takes a unit of a quarter of the counts and shorter texts
(about 150 KB), so that scales up to 64 stay within the limits. --shape
NAME --mb N writes a one-file game of about N MB of one shape whose cost
could grow faster than its size (labels, words, verbs, brackets; see
ShapeGen).

  gen_game.py --scale 4 --out DIR [--name NAME]
  gen_game.py --preset max --out DIR
  gen_game.py --mix typical --scale 64 --out DIR
  gen_game.py --shape labels --mb 8 --out DIR
Prints one line of counts (the expected dictionary words and synonym
entries among them) and exits 0.
"""
import argparse
import os
import random
import sys

DICT_LIMIT = 8191        # words the dictionary can hold
SYN_LIMIT = 32736        # entries the synonym table can hold
BUILTIN_WORDS = 216      # built-in verbs and parser words
DESCR_LIMIT = 65535      # bytes of one description (lines and their NULs)

# Built-in verbs used in command headers, with the prepositions they take.
HEAD_VERBS = ["get", "drop", "examine", "read", "eat", "drink", "push",
              "pull", "open", "close", "turn", "play", "light", "wear",
              "remove", "attack", "extinguish", "look"]
PREP_VERBS = [("put", ["in", "on", "under", "behind"]),
              ("unlock", ["with"]), ("lock", ["with"]), ("open", ["with"]),
              ("throw", ["at", "to"]), ("show", ["to"]),
              ("attack", ["with"])]
# Built-in verbs that get author synonyms in the VERB section.
SYN_VERBS = ["get", "drop", "examine", "push", "pull", "read", "eat",
             "open", "close", "attack"]

TEXT_WORDS = (
    "the a an old dusty narrow wide dark bright cold warm stone wooden iron "
    "silver golden ancient broken hidden quiet noisy long short tall small "
    "large heavy light strange familiar door window wall floor ceiling "
    "corridor passage stair tower hall chamber cellar garden forest river "
    "bridge road path hill valley cave lake shore field gate arch pillar "
    "table chair chest shelf lamp candle torch map book scroll key coin "
    "ring sword shield helmet cloak rope bottle jar box bag basket you see "
    "there is are here lies stands leads to from into onto under over "
    "beside behind near far north south east west up down and but or with "
    "without of in on at by for it its this that these those glows smells "
    "echoes creaks hums waits sleeps watches rests hangs leans points"
).split()

CONSONANTS = "bdfgklmnprstvz"
VOWELS = "aeiou"
FINALS = "xqz"


class Words:
    """Unique made-up words: consonant-vowel syllables and a final x, q or
    z, so that none is a keyword, a built-in verb or a parser word."""

    def __init__(self, rng):
        self.rng = rng
        self.used = set()

    def new(self):
        while True:
            n = self.rng.choice((2, 2, 3))
            w = "".join(self.rng.choice(CONSONANTS) + self.rng.choice(VOWELS)
                        for _ in range(n)) + self.rng.choice(FINALS)
            if w not in self.used:
                self.used.add(w)
                return w

    def pool(self, n):
        return [self.new() for _ in range(n)]


def unit_counts(scale):
    s = scale
    return dict(rooms=75 * s, nouns=250 * s, creatures=62 * s,
                adjectives=25 * s, synonyms=118 * s, new_verbs=9 * s,
                subroutines=2 * s + 1, messages=1900 * s, commands=400 * s,
                variables=12 * s, flags=20 * s, counters=4 * s,
                questions=5 * s, ustrings=10, noun_syns=6, creat_syns=3,
                room_lines=(20, 44), noun_lines=(4, 12), msg_lines=(2, 14),
                big_descrs=s, inplace=True)


def message_limit(rooms):
    """The most messages a game of this many labelled rooms may have: 999
    rooms or more start at 1001 and move the exit-message base behind the
    last room, and base + messages must stay within 16 bits."""
    maxroom = 1000 + rooms if rooms >= 999 else rooms + 1
    base = maxroom + 1 if maxroom > 1000 else 1000
    return 32767 - base


def typical_counts(scale):
    """The typical mix: a quarter of the unit game's counts with shorter
    texts, about 128 KB a unit, so that scale 64 (8 MB) still keeps within
    the format's limits."""
    s = scale
    return dict(rooms=19 * s, nouns=62 * s, creatures=15 * s,
                adjectives=6 * s + 1, synonyms=29 * s + 2,
                new_verbs=2 * s + 1, subroutines=s // 2 + 1,
                messages=475 * s, commands=100 * s, variables=3 * s + 1,
                flags=5 * s, counters=s, questions=s, ustrings=10,
                noun_syns=6, creat_syns=3, room_lines=(5, 11),
                noun_lines=(2, 4), msg_lines=(1, 4), big_descrs=s // 8,
                inplace=True)


def max_counts():
    c = unit_counts(16)
    c["messages"] = message_limit(c["rooms"])
    c["creatures"] = 1000
    c["inplace"] = False   # messages written in place would pass the limit
    return c


class Gen:
    def __init__(self, counts, seed, name):
        self.c = counts
        self.rng = random.Random(seed)
        self.name = name
        self.words = Words(random.Random(seed + 1))
        c = counts
        self.noun_names = self.words.pool(c["nouns"])
        self.creat_names = self.words.pool(c["creatures"])
        self.adjs = self.words.pool(c["adjectives"])
        self.synpool = self.words.pool(c["synonyms"])
        self.verbs = [(self.words.new(), self.words.new())
                      for _ in range(c["new_verbs"])]
        self.verb_syns = [(v, self.words.new(), self.words.new())
                          for v in SYN_VERBS]
        self.preps = [self.words.new(), self.words.new()]
        self.noun_adj = [self.rng.choice(self.adjs) for _ in self.noun_names]
        self.creat_adj = [self.rng.choice(self.adjs)
                          for _ in self.creat_names]
        self.syn_entries = 1          # entry 0 of the game's table
        self.text_bytes = 0
        self.inplace_msgs = 0
        # Messages written in place come after the labelled ones; all of
        # them together must fit below the exit-message base's limit.
        self.inplace_budget = message_limit(c["rooms"]) - c["messages"]
        if not c["inplace"]:
            self.inplace_budget = 0

    def inplace(self, p):
        if self.inplace_msgs < self.inplace_budget and self.rng.random() < p:
            self.inplace_msgs += 1
            return True
        return False

    # ---- small pieces -------------------------------------------------
    def r(self, i):
        return "[r%d]" % (i + 1)

    def n(self, i):
        return "[n%d]" % (i + 1)

    def cr(self, i):
        return "[c%d]" % (i + 1)

    def m(self, i):
        return "[m%d]" % (i + 1)

    def rand_room(self):
        return self.r(self.rng.randrange(self.c["rooms"]))

    def rand_noun(self):
        return self.n(self.rng.randrange(self.c["nouns"]))

    def rand_creat(self):
        return self.cr(self.rng.randrange(self.c["creatures"]))

    def rand_msg(self):
        return self.m(self.rng.randrange(self.c["messages"]))

    def text_line(self):
        rng = self.rng
        target = rng.randrange(30, 78)
        out = [rng.choice(TEXT_WORDS)]
        length = len(out[0])
        while length < target:
            k = rng.random()
            if k < 0.01:
                w = "[hero]"
            elif k < 0.015:
                w = "#var[v%d]#" % (rng.randrange(self.c["variables"]) + 1)
            elif k < 0.018:
                w = "$str[s%d]$" % (rng.randrange(self.c["ustrings"]) + 1)
            else:
                w = rng.choice(TEXT_WORDS)
            out.append(w)
            length += len(w) + 1
        s = " ".join(out)
        s = s[0].upper() + s[1:] + rng.choice((".", ".", "!", "?", ","))
        if rng.random() < 0.03:
            s = "\t" + s
        return s

    def text(self, lo, hi):
        lines = [self.text_line() for _ in range(self.rng.randint(lo, hi))]
        if self.rng.random() < 0.05 and len(lines) > 2:
            lines.insert(1, "")
        self.text_bytes += sum(len(x) + 1 for x in lines)
        return lines

    def big_text(self):
        """A description just inside the size limit: plain lines of 63
        bytes with their NULs."""
        lines = []
        size = 0
        while size + 64 <= DESCR_LIMIT - 200:
            s = " ".join(self.rng.choice(TEXT_WORDS) for _ in range(14))
            s = s[:61].ljust(61, ".") + "."
            lines.append(s)
            size += 63
        self.text_bytes += size
        return lines

    def section(self, out, head, lines, end):
        out.append(head)
        out.extend(lines)
        out.append(end)

    # ---- files --------------------------------------------------------
    def main_file(self, out):
        c = self.c
        rng = self.rng
        out.append("! Generated game: %d rooms, %d nouns, %d creatures, "
                   "%d messages, %d commands" % (c["rooms"], c["nouns"],
                                                c["creatures"], c["messages"],
                                                c["commands"]))
        out.append("#DEFINE [hero] Sir Quentin of the Vale")
        out.append("#DEFINE [kingdom] the Kingdom of Zarn")
        self.section(out, "TITLE", ["The Vale of [kingdom]",
                                    "A generated adventure"], "END_TITLE")
        self.section(out, "INTRO", self.text(3, 8), "END_INTRO")
        out.append("MAX_LIVES 3")
        out.append("MAXIMUM_SCORE 500")
        out.append("STARTING_ROOM [r1]")
        out.append("TREASURE_ROOM [r2]")
        out.append("STARTING_TIME 0930")
        for kind, key, pre in (("VARIABLE", "variables", "v"),
                               ("FLAG", "flags", "f"),
                               ("COUNTER", "counters", "k")):
            labels = ["[%s%d]" % (pre, i + 1) for i in range(c[key])]
            for i in range(0, len(labels), 10):
                out.append(kind + " " + " ".join(labels[i:i + 10]))
        out.append("STRINGS")
        for i in range(c["ustrings"]):
            out.append("[s%d] %s" % (i + 1, rng.choice(TEXT_WORDS)))
        out.append("END_STRINGS")
        for i in range(c["questions"]):
            out.append("QUESTION [q%d] What is the word number %d?"
                       % (i + 1, i + 1))
            out.append("ANSWER [q%d] %s" % (i + 1, rng.choice(TEXT_WORDS)))
        for i in (3, 7, 12):
            self.section(out, "STANDARD %d" % i, self.text(1, 3),
                         "END_STANDARD")
        self.section(out, "OBJFLAG NOUN CREATURE",
                     ["[shiny]", "[broken]", "[cursed]"], "END_OBJFLAG")
        self.section(out, "PROP NOUN", ["[mass]", "[value]"], "END_PROP")
        out.append("VERB")
        for v, s1, s2 in self.verb_syns:
            out.append("%s %s %s" % (v, s1, s2))
            self.syn_entries += 3
        for v, s in self.verbs:
            out.append("%s %s" % (v, s))
            self.syn_entries += 3
        out.append("END_VERB")
        out.append("PREPOSITION " + " ".join(self.preps))
        self.syn_entries += 3 * len(self.preps)
        out.append("SUBROUTINES")
        for i in range(c["subroutines"]):
            out.append("[sub%d]" % (i + 1))
        out.append("END_SUBROUTINES")
        for part in ("rooms", "nouns", "creatures", "msgs", "cmds"):
            out.append("#INCLUDE %s_%s.agt" % (self.name, part))
        out.append("! end of the main file")

    def room_file(self, out):
        c = self.c
        rng = self.rng
        dirs = ["north", "south", "east", "west", "ne", "nw", "se", "sw",
                "up", "down", "in", "out"]
        big_every = max(1, c["rooms"] // max(1, c["big_descrs"]))
        for i in range(c["rooms"]):
            out.append("ROOM %s" % self.r(i))
            out.append("The %s %s of %s" % (rng.choice(TEXT_WORDS).title(),
                                            rng.choice(("Hall", "Cave",
                                                        "Garden", "Tower")),
                                            rng.choice(
                                                self.noun_names).title()))
            for d in rng.sample(dirs, rng.randint(2, 6)):
                k = rng.random()
                if k < 0.12:
                    out.append("%s %s" % (d, self.rand_msg()))
                elif k < 0.14 and self.inplace(1):
                    out.append('%s "You cannot go that way."' % d)
                else:
                    out.append("%s %s" % (d, self.rand_room()))
            if rng.random() < 0.2:
                out.append("points %d" % rng.randint(1, 20))
            if rng.random() < 0.1:
                out.append("light %s (* needs a lamp *)" % self.rand_noun())
            if rng.random() < 0.05:
                out.append("special %s" % self.rand_room())
            if rng.random() < 0.05:
                out.append("! a remark about this room")
            out.append("END_ROOM")
            if c["big_descrs"] and i % big_every == big_every - 1:
                self.section(out, "ROOM_DESCR %s" % self.r(i),
                             self.big_text(), "END_ROOM_DESCR")
            else:
                self.section(out, "ROOM_DESCR %s" % self.r(i),
                             self.text(*c["room_lines"]), "END_ROOM_DESCR")
            if rng.random() < 0.3:
                self.section(out, "HELP %s" % self.r(i), self.text(2, 6),
                             "END_HELP")
            if rng.random() < 0.1:
                self.section(out, "SPECIAL %s" % self.r(i), self.text(2, 6),
                             "END_SPECIAL")

    def noun_file(self, out):
        c = self.c
        rng = self.rng
        for i, name in enumerate(self.noun_names):
            head = "NOUN %s" % self.n(i)
            if i > 0 and rng.random() < 0.05:
                head += " LIKE %s" % self.n(rng.randrange(i))
            out.append(head)
            adj = self.noun_adj[i]
            out.append(name)
            out.append(adj)
            out.append("a %s %s" % (adj, name))
            if rng.random() < 0.1:
                out.append("location %s" % self.n(rng.randrange(c["nouns"])))
            elif rng.random() < 0.05:
                out.append("location 1")
            else:
                out.append("location %s" % self.rand_room())
            syns = rng.sample(self.synpool, c["noun_syns"])
            out.append("noun_synonyms " + " ".join(syns))
            self.syn_entries += len(syns) + 1
            out.append("weight %d" % rng.randint(1, 50))
            out.append("size %d" % rng.randint(1, 50))
            if rng.random() < 0.3:
                out.append("points %d" % rng.randint(1, 10))
            for attr in ("readable", "closable", "open", "lockable",
                         "edible", "drinkable", "pushable", "pullable",
                         "wearable", "is_light", "unmovable", "plural"):
                if rng.random() < 0.08:
                    out.append(attr)
            if rng.random() < 0.05:
                out.append("key %s" % self.rand_noun())
            if rng.random() < 0.05:
                out.append("position on the %s" % rng.choice(TEXT_WORDS))
            if rng.random() < 0.05:
                out.append("initial %s" % self.rand_msg())
            elif self.inplace(0.02):
                out.append('initial "It catches your eye."')
            if rng.random() < 0.1:
                out.append("[shiny]")
            if rng.random() < 0.1:
                out.append("[mass] %d" % rng.randint(1, 999))
            if rng.random() < 0.03:
                out.append("\t! indented comment")
            out.append("END_NOUN")
            self.section(out, "NOUN_DESCR %s" % self.n(i),
                         self.text(*c["noun_lines"]), "END_NOUN_DESCR")
            if rng.random() < 0.15:
                self.section(out, "TEXT %s" % self.n(i), self.text(2, 8),
                             "END_TEXT")
            if rng.random() < 0.08:
                self.section(out, "PUSH_DESCR %s" % self.n(i),
                             self.text(1, 4), "END_PUSH_DESCR")

    def creature_file(self, out):
        c = self.c
        rng = self.rng
        for i, name in enumerate(self.creat_names):
            out.append("CREATURE %s" % self.cr(i))
            adj = self.creat_adj[i]
            out.append(name)
            out.append(adj)
            out.append("a %s %s" % (adj, name))
            out.append("location %s" % self.rand_room())
            syns = rng.sample(self.synpool, c["creat_syns"])
            out.append("creature_synonyms " + " ".join(syns))
            self.syn_entries += len(syns) + 1
            if rng.random() < 0.3:
                out.append("hostile")
            out.append(rng.choice(("male", "female", "thing",
                                   "gender male", "gender female")))
            if rng.random() < 0.2:
                out.append("weapon %s" % self.rand_noun())
            out.append("threshold %d" % rng.randint(1, 5))
            if rng.random() < 0.2:
                out.append("points %d" % rng.randint(1, 20))
            if rng.random() < 0.05:
                out.append("[cursed]")
            out.append("END_CREATURE")
            self.section(out, "CREATURE_DESCR %s" % self.cr(i),
                         self.text(4, 14), "END_CREATURE_DESCR")
            if rng.random() < 0.3:
                self.section(out, "TALK_DESCR %s" % self.cr(i),
                             self.text(1, 5), "END_TALK_DESCR")
            if rng.random() < 0.2:
                self.section(out, "ASK_DESCR %s" % self.cr(i),
                             self.text(1, 5), "END_ASK_DESCR")

    def msg_file(self, out, lo, hi):
        c = self.c
        for i in range(lo, hi):
            self.section(out, "MESSAGE %s" % self.m(i),
                         self.text(*c["msg_lines"]), "END_MESSAGE")

    # ---- commands -----------------------------------------------------
    def noun_phrase(self, i):
        if self.rng.random() < 0.25:
            return "%s %s" % (self.noun_adj[i], self.noun_names[i])
        return self.noun_names[i]

    def header(self):
        rng = self.rng
        c = self.c
        k = rng.random()
        ni = rng.randrange(c["nouns"])
        if k < 0.4:
            return "%s %s" % (rng.choice(HEAD_VERBS), self.noun_phrase(ni))
        if k < 0.6:
            v, preps = rng.choice(PREP_VERBS)
            if v in ("throw", "show") and rng.random() < 0.5:
                obj = self.creat_names[rng.randrange(c["creatures"])]
            else:
                obj = self.noun_phrase(rng.randrange(c["nouns"]))
            return "%s %s %s %s" % (v, self.noun_phrase(ni),
                                    rng.choice(preps), obj)
        if k < 0.8 and self.verbs:
            v, s = rng.choice(self.verbs)
            return "%s %s" % (rng.choice((v, s)), self.noun_phrase(ni))
        if k < 0.85:
            ci = rng.randrange(c["creatures"])
            return "%s, %s %s" % (self.creat_names[ci],
                                  rng.choice(HEAD_VERBS), self.noun_phrase(ni))
        if k < 0.9:
            return "%s ANY" % rng.choice(HEAD_VERBS)
        if k < 0.95:
            return rng.choice(("look", "wait", "yell", "inventory", "score"))
        _, s1, _ = rng.choice(self.verb_syns)
        return "%s %s" % (s1, self.noun_phrase(ni))

    def condition(self):
        rng = self.rng
        c = self.c
        choices = [
            lambda: "AtLocation %s" % self.rand_room(),
            lambda: "Present %s" % self.rand_noun(),
            lambda: "IsCarrying %s" % self.rand_noun(),
            lambda: "IsWearing %s" % self.rand_noun(),
            lambda: "IsOpen %s" % self.rand_noun(),
            lambda: "IsLocked %s" % self.rand_noun(),
            lambda: "InRoom %s" % self.rand_creat(),
            lambda: "IsHostile %s" % self.rand_creat(),
            lambda: "HasVisitedRoom %s" % self.rand_room(),
            lambda: "FlagON [f%d]" % (rng.randrange(c["flags"]) + 1),
            lambda: "FlagOFF [f%d]" % (rng.randrange(c["flags"]) + 1),
            lambda: "[f%d]" % (rng.randrange(c["flags"]) + 1),
            lambda: "CounterGT [k%d] %d" % (rng.randrange(c["counters"]) + 1,
                                            rng.randint(0, 20)),
            lambda: "VariableEquals [v%d] %d"
                    % (rng.randrange(c["variables"]) + 1, rng.randint(0, 9)),
            lambda: "VariableGT [v%d] %d"
                    % (rng.randrange(c["variables"]) + 1, rng.randint(0, 9)),
            lambda: "Chance %d" % rng.randint(5, 95),
            lambda: "NOUNPresent",
            lambda: "ScoreGT %d" % rng.randint(0, 100),
            lambda: "TurnsGT %d" % rng.randint(0, 100),
            lambda: "IsLocated %s %s" % (self.rand_noun(), self.rand_room()),
        ]
        return rng.choice(choices)()

    def action(self):
        rng = self.rng
        c = self.c
        m1 = rng.randrange(c["messages"])
        m2 = min(c["messages"] - 1, m1 + rng.randint(1, 5))
        choices = [
            lambda: "PrintMessage %s" % self.rand_msg(),
            lambda: "PrintMessage %s" % self.rand_msg(),
            lambda: "GoToRoom %s" % self.rand_room(),
            lambda: "SendToRoom %s %s" % (self.rand_noun(), self.rand_room()),
            lambda: "GetIt %s" % self.rand_noun(),
            lambda: "DropIt %s" % self.rand_noun(),
            lambda: "TurnFlagOn [f%d]" % (rng.randrange(c["flags"]) + 1),
            lambda: "TurnFlagOff [f%d]" % (rng.randrange(c["flags"]) + 1),
            lambda: "SetVariableTo [v%d] %d"
                    % (rng.randrange(c["variables"]) + 1, rng.randint(0, 99)),
            lambda: "AddToVariable [v%d] %d"
                    % (rng.randrange(c["variables"]) + 1, rng.randint(1, 9)),
            lambda: "TurnCounterOn [k%d]" % (rng.randrange(c["counters"]) + 1),
            lambda: "PlusScore %d" % rng.randint(1, 10),
            lambda: "RandomMessage %s %s" % (self.m(m1), self.m(m2)),
            lambda: "OpenIt %s" % self.rand_noun(),
            lambda: "DescribeThing %s" % self.rand_noun(),
            lambda: "DoSubroutine [sub%d]"
                    % (rng.randrange(c["subroutines"]) + 1),
            lambda: "AskQuestion [q%d]" % (rng.randrange(c["questions"]) + 1),
            lambda: "ChangePassageway %d %s" % (rng.randint(1, 12),
                                                self.rand_room()),
            lambda: "PutInCurrentRoom %s" % self.rand_noun(),
            lambda: "Quote %s" % self.rand_msg(),
            lambda: "GetNOUN",
            lambda: "ShowScore",
        ]
        return rng.choice(choices)()

    def body(self):
        rng = self.rng
        lines = []
        for _ in range(rng.randint(1, 4)):
            t = self.condition()
            k = rng.random()
            if k < 0.15:
                t = "NOT " + t
            lines.append(t)
            if k > 0.9:
                lines.append("OR " + self.condition())
        for _ in range(rng.randint(1, 5)):
            lines.append(self.action())
        k = rng.random()
        if k < 0.05:
            lines.append("RedirectTo examine %s"
                         % self.noun_names[rng.randrange(self.c["nouns"])])
        elif k < 0.75:
            lines.append("DoneWithTurn")
        else:
            lines.append(rng.choice(("QuitThisCMD", "QuitAllCMDs")))
        return lines

    def cmd_file(self, out):
        c = self.c
        for i in range(c["subroutines"]):
            self.section(out, "COMMAND subroutine[sub%d]" % (i + 1),
                         ["PrintMessage %s" % self.rand_msg(),
                          "AddToVariable [v1] 1", "Return"],
                         "END_COMMAND")
        for i in range(c["commands"]):
            self.section(out, "COMMAND " + self.header(), self.body(),
                         "END_COMMAND")

    # ---- totals -------------------------------------------------------
    def dict_words(self):
        c = self.c
        words = (len(self.noun_names) + len(self.creat_names) +
                 len(self.synpool) + 3 * len(self.verbs) +
                 2 * len(self.verb_syns) + len(self.preps) +
                 c["subroutines"])
        # adjectives that some noun or creature uses
        words += len(set(self.noun_adj) | set(self.creat_adj))
        return BUILTIN_WORDS + words


# ---- shapes -------------------------------------------------------------
# Games of about N MB whose cost could grow faster than their size: each is
# a small game, the shape's own part (which grows with N) and numbered
# messages of plain text that fill the rest.

SHAPES = ("labels", "words", "verbs", "brackets")
MB = 1 << 20
LETTERS = "abcdefghijklmnopqrstuvwxyz"
FNV_PRIME = 16777619
COLLIDE_BITS = 20


def colliding_labels(n):
    """n distinct label names whose 32-bit FNV-1a hashes agree in the low
    20 bits, so that a table indexed by the raw low bits of that hash puts
    them all in one cluster. A name is a numbered prefix, two free letters
    and three letters from a table made by running the hash backwards from
    the target (a meet in the middle)."""
    mask = (1 << COLLIDE_BITS) - 1
    inv = pow(FNV_PRIME, -1, 1 << COLLIDE_BITS)
    target = 0x5a5a5 & mask

    def fwd(h, c):
        return ((h ^ c) * FNV_PRIME) & mask

    def back(h, c):
        return ((h * inv) & mask) ^ c

    tails = {}
    for a in LETTERS:
        for b in LETTERS:
            for c in LETTERS:
                h = back(back(back(target, ord(c)), ord(b)), ord(a))
                tails.setdefault(h, a + b + c)
    names = []
    i = 0
    while len(names) < n:
        prefix = "q%d" % i
        i += 1
        h = 2166136261 & mask
        for ch in prefix:
            h = fwd(h, ord(ch))
        for a in LETTERS:
            ha = fwd(h, ord(a))
            hit = None
            for b in LETTERS:
                t = tails.get(fwd(ha, ord(b)))
                if t is not None:
                    hit = prefix + a + b + t
                    break
            if hit:
                names.append(hit)
                break
    return names


def fnv1a(s):
    h = 2166136261
    for ch in s.encode():
        h = ((h ^ ch) * FNV_PRIME) & 0xFFFFFFFF
    return h


class ShapeGen:
    def __init__(self, shape, mb, seed):
        self.shape = shape
        self.mb = mb
        self.rng = random.Random(seed)
        self.words = Words(random.Random(seed + 1))
        self.g = Gen(unit_counts(1), seed, "game")   # for text lines
        self.size = 0
        self.msgno = 0
        self.labels = 0
        self.words_used = 0
        self.verbs = 0
        self.commands = 0

    def add(self, out, lines):
        out.extend(lines)
        self.size += sum(len(x) + 1 for x in lines)

    def base(self, out, extra_nouns=()):
        lines = ["! Generated %s shape, about %d MB" % (self.shape, self.mb)]
        for i in range(8):
            lines += ["ROOM [r%d]" % (i + 1), "Room %d" % (i + 1),
                      "north [r%d]" % ((i + 1) % 8 + 1),
                      "south [r%d]" % ((i + 7) % 8 + 1), "END_ROOM"]
            lines += ["ROOM_DESCR [r%d]" % (i + 1)] + self.g.text(2, 4) + \
                     ["END_ROOM_DESCR"]
        lines += ["STARTING_ROOM [r1]"]
        # The labels that the text lines name.
        lines += ["VARIABLE " + " ".join("[v%d]" % (i + 1) for i in range(12))]
        lines += ["STRINGS"] + ["[s%d] %s" % (i + 1, TEXT_WORDS[i])
                                for i in range(10)] + ["END_STRINGS"]
        self.add(out, lines)

    def message_text(self, lo, hi):
        return self.g.text(lo, hi)

    def fill(self, out):
        """Numbered messages of plain text up to the size wanted."""
        # Games with message labels fill with labelled messages.
        named = self.shape == "labels"
        group = []
        while self.size < self.mb * MB:
            self.msgno += 1
            head = "MESSAGE %d" % self.msgno
            if named:
                head = "MESSAGE [fill%d]" % self.msgno
                group.append("PrintMessage [fill%d]" % self.msgno)
            self.add(out, [head] + self.message_text(8, 24) + ["END_MESSAGE"])
            if len(group) == 8:
                self.add(out, ["COMMAND wait"] + group +
                         ["DoneWithTurn", "END_COMMAND"])
                group = []
        if group:
            self.add(out, ["COMMAND wait"] + group +
                     ["DoneWithTurn", "END_COMMAND"])

    def labels_part(self, out):
        # 2048 colliding message labels a MB, each used by a command.
        names = colliding_labels(2048 * self.mb)
        self.labels = len(names)
        for k in range(0, len(names), 8):
            group = names[k:k + 8]
            for nm in group:
                self.add(out, ["MESSAGE [%s]" % nm] + self.message_text(4, 10)
                         + ["END_MESSAGE"])
            self.add(out, ["COMMAND wait"] +
                     ["PrintMessage [%s]" % nm for nm in group] +
                     ["DoneWithTurn", "END_COMMAND"])
            self.commands += 1

    def words_part(self, out):
        # About 900 distinct words a MB: nouns with a name, an adjective and
        # seven synonyms; the name and the synonyms are named by command
        # headers, twice each.
        nouns = 100 * self.mb
        for i in range(nouns):
            name, adj = self.words.new(), self.words.new()
            syns = self.words.pool(7)
            self.words_used += 9
            self.add(out, ["NOUN [n%d]" % (i + 1), name, adj,
                           "a %s %s" % (adj, name), "location [r%d]" % (i % 8 + 1),
                           "noun_synonyms " + " ".join(syns), "END_NOUN"])
            self.add(out, ["NOUN_DESCR [n%d]" % (i + 1)] +
                     self.message_text(2, 6) + ["END_NOUN_DESCR"])
            for w in [name] + syns + [name] + syns:
                self.add(out, ["COMMAND examine %s" % w,
                               "Present [n%d]" % (i + 1),
                               "DescribeThing [n%d]" % (i + 1),
                               "DoneWithTurn", "END_COMMAND"])
                self.commands += 1

    def verbs_part(self, out):
        # 300 author verbs a MB, each with a synonym, each used in ten
        # command headers.
        verbs = [(self.words.new(), self.words.new())
                 for _ in range(300 * self.mb)]
        self.verbs = len(verbs)
        self.words_used += 2 * len(verbs) + 1
        self.add(out, ["NOUN [n1]", "thingz", "plainz", "a thing",
                       "location [r1]", "END_NOUN"])
        self.add(out, ["VERB"] + ["%s %s" % v for v in verbs] + ["END_VERB"])
        rng = self.rng
        for v, syn in verbs:
            for head in (v, syn, "%s thingz" % v, "%s thingz" % syn) * 2 + (v, syn):
                self.add(out, ["COMMAND %s" % head,
                               "PrintMessage %d" % rng.randint(1, 50),
                               "DoneWithTurn", "END_COMMAND"])
                self.commands += 1

    def brackets_part(self, out):
        # Eight lines a MB of unclosed "[", each 2 KB times N long, in
        # messages.
        length = 2048 * self.mb
        for i in range(8 * self.mb):
            self.msgno += 1
            unit = "[%s " % self.words.new()
            text = (unit * (length // len(unit) + 1))[:length]
            self.add(out, ["MESSAGE %d" % self.msgno, text, "END_MESSAGE"])
        self.labels = 8 * self.mb

    def generate(self, out_dir, name):
        os.makedirs(out_dir, exist_ok=True)
        out = []
        self.base(out)
        getattr(self, self.shape + "_part")(out)
        self.fill(out)
        write(os.path.join(out_dir, name + ".agt"), out)
        if self.msgno + self.labels + 1001 > 32767:
            sys.exit("gen_game: too many messages")
        return dict(bytes=self.size, files=1, text_bytes=self.g.text_bytes,
                    shape=self.shape, words=self.words_used, verbs=self.verbs,
                    labels=self.labels, commands=self.commands,
                    messages=self.msgno)


def write(path, lines):
    data = "\n".join(lines) + "\n"
    with open(path, "w", newline="\n") as f:
        f.write(data)
    return len(data)


def generate(counts, out_dir, name, seed):
    os.makedirs(out_dir, exist_ok=True)
    g = Gen(counts, seed, name)
    total = 0
    parts = []
    main = []
    g.main_file(main)
    parts.append((name + ".agt", main))
    for part, fn in (("rooms", g.room_file), ("nouns", g.noun_file),
                     ("creatures", g.creature_file)):
        lines = []
        fn(lines)
        parts.append(("%s_%s.agt" % (name, part), lines))
    half = counts["messages"] // 2
    msgs = []
    g.msg_file(msgs, 0, half)
    msgs.append("#INCLUDE %s_msgs2.agt" % name)
    parts.append(("%s_msgs.agt" % name, msgs))
    msgs2 = []
    g.msg_file(msgs2, half, counts["messages"])
    parts.append(("%s_msgs2.agt" % name, msgs2))
    cmds = []
    g.cmd_file(cmds)
    parts.append(("%s_cmds.agt" % name, cmds))
    for fname, lines in parts:
        total += write(os.path.join(out_dir, fname), lines)
    words = g.dict_words()
    if words > DICT_LIMIT or g.syn_entries > SYN_LIMIT:
        sys.exit("gen_game: counts pass the format's limits "
                 "(%d words, %d synonym entries)" % (words, g.syn_entries))
    return dict(bytes=total, files=len(parts), words=words,
                syn_entries=g.syn_entries, text_bytes=g.text_bytes,
                messages=counts["messages"] + g.inplace_msgs,
                rooms=counts["rooms"], nouns=counts["nouns"],
                creatures=counts["creatures"], commands=counts["commands"])


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--scale", type=int, default=1,
                    help="multiple of the unit game (1..16; 1..64 with "
                         "--mix typical)")
    ap.add_argument("--preset", choices=["max"],
                    help="max: the largest game the limits allow")
    ap.add_argument("--mix", choices=["standard", "typical"],
                    default="standard",
                    help="typical: a unit of about 128 KB")
    ap.add_argument("--shape", choices=SHAPES,
                    help="a game of --mb MB of the given shape")
    ap.add_argument("--mb", type=int, default=1, help="size of a shape (1..8)")
    ap.add_argument("--out", required=True, help="output directory")
    ap.add_argument("--name", default="game", help="base name of the files")
    ap.add_argument("--seed", type=int, default=1987)
    a = ap.parse_args()
    if a.shape:
        if not 1 <= a.mb <= 8:
            ap.error("--mb must be 1..8")
        info = ShapeGen(a.shape, a.mb, a.seed).generate(a.out, a.name)
        print("source %(bytes)d bytes in %(files)d file, shape %(shape)s; "
              "words %(words)d verbs %(verbs)d labels %(labels)d commands "
              "%(commands)d messages %(messages)d" % info)
        return
    if a.preset == "max":
        counts = max_counts()
    elif a.mix == "typical":
        if not 1 <= a.scale <= 64:
            ap.error("--scale must be 1..64")
        counts = typical_counts(a.scale)
    else:
        if not 1 <= a.scale <= 16:
            ap.error("--scale must be 1..16")
        counts = unit_counts(a.scale)
    info = generate(counts, a.out, a.name, a.seed)
    print("source %(bytes)d bytes in %(files)d files, text %(text_bytes)d "
          "bytes; rooms %(rooms)d nouns %(nouns)d creatures %(creatures)d "
          "messages %(messages)d commands %(commands)d; dictionary words "
          "%(words)d, synonym entries %(syn_entries)d" % info)


if __name__ == "__main__":
    main()
