! ======================================================================
!  castle.cmd: the commands of the Castle of Ravenmoor.
!
!  A command answers to a player input of the form
!     [actor,] verb [[adjective] noun] [preposition] [[adjective] object]
!  where ANY stands for every word.  Its body is one token a line:
!  conditions first, then actions; NOT and OR may stand before a
!  condition on the same line.  When a condition fails, the command ends
!  and the next matching command is tried; a terminator (DoneWithTurn,
!  WinGame, EndGame, ...) ends the turn.  In this dialect commands are
!  tried in the order in which they stand here.
!
!  The object names in brackets come from castle.def and stand for
!  numbers; flags, variables, counters, messages, questions and strings
!  have labels of their own.
! ======================================================================

! -------------------------------------------------------------- hound --

! The hound keeps the player out of the great hall until it is fed.
COMMAND north
AtLocation [courtyard]
Present [hound]
PrintMessage [m_hound_blocks]
DoneWithTurn
END_COMMAND

COMMAND give mutton to hound
IsCarrying [mutton]
Present [hound]
Destroy [mutton]
Destroy [hound]
TurnFlagOn [f_hound_fed]
PlusScore 5
PrintMessage [m_hound_fed]
DoneWithTurn
END_COMMAND

! Other ways of saying the same thing.  In a RedirectTo, $noun$ stands
! for the noun of the player's own command.
COMMAND throw any at hound
RedirectTo give $noun$ to hound
END_COMMAND

COMMAND hound, eat mutton
RedirectTo give mutton to hound
END_COMMAND

! A noun of a room flag and a global noun stand in a header as they are.
COMMAND drink water
AtLocation [drawbridge]
PrintMessage "The moat water is green and smells of frogs.  You change your mind."
DoneWithTurn
END_COMMAND

COMMAND examine sky
PrintMessage "Ravens circle over the towers."
DoneWithTurn
END_COMMAND

! ---------------------------------------------------------- the stables --

COMMAND open saddlebag
Present [saddlebag]
IsClosed [saddlebag]
OpenIt [saddlebag]
PrintMessage "You unbuckle the saddlebag."
ShowContents [saddlebag]
DoneWithTurn
END_COMMAND

! "light lantern" means the same as "turn on lantern", which the
! interpreter carries out itself unless the lantern is already lit.
COMMAND light lantern
RedirectTo turn on lantern
END_COMMAND

COMMAND turn on lantern
IsON [lantern]
PrintMessage "The lantern is already burning."
DoneWithTurn
END_COMMAND

! ------------------------------------------------------------ the tower --

COMMAND unlock door with key
AtLocation [stair]
IsCarrying [key]
IsLocked [tower_door]
UnlockIt [tower_door]
PrintMessage [m_unlock]
DoneWithTurn
END_COMMAND

COMMAND open door
AtLocation [stair]
IsLocked [tower_door]
PrintMessage "The iron door is locked."
DoneWithTurn
END_COMMAND

! Opening the door also opens the way up the stair.
COMMAND open door
AtLocation [stair]
IsClosed [tower_door]
OpenIt [tower_door]
ChangePassageway [dir_up] [tower_top]
PrintMessage [m_door_opens]
DoneWithTurn
END_COMMAND

COMMAND up
AtLocation [stair]
IsClosed [tower_door]
OR IsLocked [tower_door]
PrintMessage "The iron door at the top of the stair is shut."
DoneWithTurn
END_COMMAND

! Going up without the cloak starts the cold counter; the move itself
! is left to the interpreter.
COMMAND up
AtLocation [stair]
NOT IsWearing [cloak]
TurnCounterOn [c_cold]
PrintMessage [m_wind]
END_COMMAND

! ANY commands are tried on every turn.  On the tower top the counter
! stops when the player wears the cloak, and after a few turns in the
! cold it kills.
COMMAND any
AtLocation [tower_top]
IsLocated [cloak] [worn]
TurnCounterOff [c_cold]
END_COMMAND

COMMAND any
AtLocation [tower_top]
CounterGT [c_cold] 3
PrintMessage [m_frozen]
KillPlayer
DoneWithTurn
END_COMMAND

COMMAND jump
AtLocation [tower_top]
PrintMessageNoNL "Do you really want to jump? "
PromptForYES
PrintMessage [m_jump]
EndGame
END_COMMAND

! "dive" and "swim" only work here (see the drawbridge in castle.dat).
COMMAND jump
AtLocation [drawbridge]
PrintMessage "You dive into the moat and climb out, dripping, in the stables."
GoToRoom [stables]
LookAtRoom
DoneWithTurn
END_COMMAND

! The crown goes on the plinth; the ring must be worn.
COMMAND drop crown
AtLocation [tower_top]
IsCarrying [crown]
IsWearing [ring]
DoSubroutine [sub_finale]
END_COMMAND

COMMAND drop crown
AtLocation [tower_top]
IsCarrying [crown]
PrintMessage [m_no_ring]
DoneWithTurn
END_COMMAND

COMMAND subroutine[sub_finale]
Destroy [crown]
PrintMessage [m_win]
ShowScore
WinGame
END_COMMAND

! ---------------------------------------------------------- the chapel --

! The first reading is worth two points; the interpreter then shows
! the book's text as usual.
COMMAND read book
Present [book]
NOT [f_read_book]
TurnFlagOn [f_read_book]
PlusScore 2
END_COMMAND

COMMAND pull rope
AtLocation [chapel]
FlagOFF [f_bell_rung]
TurnFlagOn [f_bell_rung]
PrintMessage [m_bell]
PlaySong [snd_bell]
SendToRoom [ghost] [crypt]
DoneWithTurn
END_COMMAND

COMMAND ring bell
RedirectTo pull rope
END_COMMAND

! Every third prayer is answered with the password; the others get one
! of two replies at random.
COMMAND pray
AtLocation [chapel]
add [v_prayers] 1
VariableEquals [v_prayers] 3
set [v_prayers] 0
PrintMessage [m_pray_answer]
DoneWithTurn
END_COMMAND

COMMAND pray
RandomMessage [m_pray_1] [m_pray_2]
DoneWithTurn
END_COMMAND

! ------------------------------------------------------ the great hall --

COMMAND examine portrait
Present [portrait]
NOT ObjFlagON [portrait] [o_searched]
TurnObjFlagON [portrait] [o_searched]
ShowPicture [pic_portrait]
DescribeThing [portrait]
PrintMessage [m_portrait_search]
DoneWithTurn
END_COMMAND

! The player types what to say; the first command compares it with the
! password, the second answers when it was wrong.
COMMAND say
AtLocation [great_hall]
NOT [f_portrait_moved]
PrintMessageNoNL "What do you say? "
GetString [s_spoken]
CompareStrings [s_spoken] [s_password]
TurnFlagOn [f_portrait_moved]
PutInCurrentRoom [ring]
ChangeDescr [portrait] [m_portrait_moved]
PlusScore 5
PrintMessage [m_portrait_moves]
DoneWithTurn
END_COMMAND

COMMAND say
AtLocation [great_hall]
PrintMessage "Your words echo around the hall.  Nothing happens."
DoneWithTurn
END_COMMAND

! ----------------------------------------------------------- the crypt --

COMMAND look
AtLocation [crypt]
NOT LightPresent
PrintMessage [m_dark]
DoneWithTurn
END_COMMAND

COMMAND open chest
Present [chest]
IsLocked [chest]
PrintMessage "The lid of the chest will not move.  It is locked."
DoneWithTurn
END_COMMAND

! Talking to the ghost asks her riddle until it is answered.
COMMAND talk to ghost
Present [ghost]
NOT [f_riddle_solved]
AskQuestion [q_riddle]
AnswerIsCorrect
TurnFlagOn [f_riddle_solved]
DoSubroutine [sub_ghost_gift]
DoneWithTurn
END_COMMAND

COMMAND talk to ghost
Present [ghost]
[f_riddle_solved]
PrintMessage "The ghost smiles at you and grows fainter."
DoneWithTurn
END_COMMAND

COMMAND talk to ghost
Present [ghost]
PrintMessage [m_ghost_wrong]
DoneWithTurn
END_COMMAND

! In this dialect a token's argument is a number or a label, never the
! word NOUN: the NOUN... tokens are the ones that test the player's noun.
COMMAND give any to ghost
Present [ghost]
NOUNIsCarrying
PrintMessage [m_ghost_refuses]
DoneWithTurn
END_COMMAND

COMMAND subroutine[sub_ghost_gift]
UnlockIt [chest]
OpenIt [chest]
PrintMessage [m_ghost_gift]
ShowContents [chest]
PlusScore 10
Return
END_COMMAND

! ---------------------------------------------------------------- help --

#COMMENT
The hints come in the order of the game: the crypt hint once the
player has been there, then, early in the game, a general hint half
of the time, and otherwise the last one.
A block between #COMMENT and #END_COMMENT is hidden from the compiler,
whatever it contains.
#END_COMMENT

COMMAND help
HasVisitedRoom [crypt]
NOT [f_riddle_solved]
PrintMessage [m_hint_crypt]
DoneWithTurn
END_COMMAND

COMMAND help
ScoreLT 5
Chance 50
PrintMessage "Hungry animals are easily made friends."
DoneWithTurn
END_COMMAND

COMMAND help
PrintMessage "Old books are worth a close look."  (* an in-line comment *)
DoneWithTurn
END_COMMAND

! The old magic words get a standard message of their own.
COMMAND xyzzy
StandardMessage 3
DoneWithTurn
END_COMMAND
