/*   "optable" : the metacommand token table   */
#pragma once
#include <cstddef>
#include <cstdint>

// One metacommand token. Its argument types are the type codes of the
// labels (gamedata/typecodes.h): a set of object bits or one scalar kind,
// either optionally with AGT_VAR (a variable meant to hold such a value).
// 0 means no argument.
struct opdef {
  const char *opcode;  // name as written in the source, matched without case
  int16_t argnum;      // 0, 1 or 2
  int16_t arg1, arg2;
};

// Token code ranges. Stored codes stay below 2048 (bits 11..14 of a stored
// cell hold the argument modes).
constexpr int LAST_COND = 142;  // conditions 0..142
constexpr int START_ACT = 1000;
constexpr int LAST_ACT = 1160;
constexpr int START_END = 2000;  // terminators
constexpr int LAST_END = 2004;
constexpr int START_PSEUDO = 8000;  // statement words, never stored
constexpr int LAST_PSEUDO = 8007;

// Token codes, in the order of the tables below (names as written in the
// source, matched without case); the statement words 8000.. are never stored.
enum op_code : int16_t {
  OP_AtLocation = 0, OP_AtLocationGT, OP_AtLocationLT, OP_SongPlaying,
  OP_SoundIsOn, OP_DirectionOK, OP_DirectionIs, OP_BetweenRooms,
  OP_HasVisitedRoom, OP_EnteredObject, OP_TimeGT, OP_TimeLT,
  OP_FirstVisitToRoom, OP_NewLife, OP_IsCarryingSomething,
  OP_IsCarryingNothing, OP_IsWearingSomething, OP_IsCarryingTreasure,
  OP_IsWearingNothing, OP_LoadWeightEquals, OP_LoadWeightGT, OP_LoadWeightLT,
  OP_Present, OP_IsWearing, OP_IsCarrying, OP_IsNowhere, OP_IsSomewhere,
  OP_InRoom, OP_IsLocated, OP_Together, OP_IsON, OP_IsOFF, OP_IsGroupMember,
  OP_IsOpen, OP_IsClosed, OP_IsLocked, OP_IsUnLocked, OP_IsEdible,
  OP_IsDrinkable, OP_IsPoisonous, OP_IsMovable, OP_NOUNPresent,
  OP_NOUNIsWearing, OP_NOUNIsCarrying, OP_NOUNIsNowhere, OP_NOUNIsSomewhere,
  OP_NOUNInRoom, OP_NOUNIsLocated, OP_NOUNIsOn, OP_NOUNIsOff, OP_NOUNIsOpen,
  OP_NOUNIsClosed, OP_NOUNIsLocked, OP_NOUNIsUnLocked, OP_NOUNIsEdible,
  OP_NOUNIsDrinkable, OP_NOUNIsPoisonous, OP_NOUNIsMovable,
  OP_NOUNpointsEquals, OP_NOUNpointsGT, OP_NOUNpointsLT, OP_NOUNweightEquals,
  OP_NOUNweightGT, OP_NOUNweightLT, OP_LightPresent, OP_RoomNeedsLight,
  OP_FlagON, OP_FlagOFF, OP_RoomFlagOn, OP_Room_PixHere, OP_RoomFlagOff,
  OP_ScoreEquals, OP_ScoreGT, OP_ScoreLT, OP_NumberEquals, OP_NumberGT,
  OP_NumberLT, OP_AnswerIsCorrect, OP_AnswerIsWrong, OP_TurnsEquals,
  OP_TurnsGT, OP_TurnsLT, OP_CounterEquals, OP_CounterGT, OP_CounterLT,
  OP_VariableEquals, OP_VariableGT, OP_VariableLT, OP_CompareVariables,
  OP_VariableChance, OP_NamePresent, OP_NameIsNumber, OP_NOUNIsNumber,
  OP_ObjectIsNumber, OP_SomethingInside, OP_Chance, OP_PromptForYES,
  OP_PromptForNO, OP_VerbIsDirection, OP_NOUNIsCreature, OP_NOUNIsMan,
  OP_NOUNIsWoman, OP_NOUNIsThing, OP_OBJECTIsMan, OP_OBJECTIsWoman,
  OP_OBJECTIsThing, OP_ObjectIsCreature, OP_ObjectPresent, OP_NOT, OP_OR,
  OP_BeforeCommand, OP_AfterCommand, OP_HourEquals, OP_HourGT, OP_HourLT,
  OP_MinuteEq, OP_MinuteGT, OP_MinuteLT, OP_IsAM, OP_OnDisambig, OP_IsHostile,
  OP_HostilePresent, OP_NameWasPresent, OP_OncePerTurn, OP_IsClass, OP_AttrOn,
  OP_NumericNOUN, OP_NumericOBJECT, OP_Equal, OP_GT, OP_LT, OP_GE, OP_LE,
  OP_CaseCompareStrings, OP_CaseStringBefore, OP_CaseStringAfter,
  OP_CompareStrings, OP_StringBefore, OP_StringAfter, OP_StringIsAnswer,
  OP_HasSeen, OP_ObjFlagON, OP_ObjFlagOFF, OP_GoToRoom = 1000,
  OP_GoToRandomRoom, OP_MakeVarRoomNum, OP_MakeVarNounNum, OP_MakeVarObjectNum,
  OP_GoToVariableRoom, OP_SendToVariableRoom, OP_GetVariableIt,
  OP_PrintVariableMessage, OP_GetIt, OP_WearIt, OP_DropIt, OP_RemoveIt,
  OP_LoadFont, OP_ShowPicture, OP_ChangePicture, OP_IfYShowPicture,
  OP_ShowRoom_Pix, OP_IfYShowRoom_Pix, OP_PlaySong, OP_PlayRandom,
  OP_RepeatSong, OP_EndRepeatSong, OP_StopSong, OP_SuspendSong, OP_ResumeSong,
  OP_ToggleMovable, OP_ChangeDescr, OP_ChangePoints, OP_DestroyOBJECT,
  OP_GetString, OP_GetVariable, OP_SetVariableToTime, OP_SetTimeToVariable,
  OP_SetTime, OP_AddToTime, OP_SetDeltaTime, OP_DoSubroutine, OP_Return,
  OP_GetNOUN, OP_WearNOUN, OP_DropNOUN, OP_RemoveNOUN, OP_DropEverything,
  OP_RemoveEverything, OP_KillPlayer, OP_PutInCurrentRoom, OP_SendToRoom,
  OP_RePosition, OP_PutNOUNInCurrentRoom, OP_SendNOUNToRoom, OP_SendAllToRoom,
  OP_SendTreasuresToRoom, OP_RelocateAll, OP_Destroy, OP_DestroyNOUN,
  OP_SwapLocations, OP_SendToItem, OP_SendNOUNtoItem, OP_AddToGroup,
  OP_RemoveFromGroup, OP_MoveTheGroup, OP_RedirectTo, OP_RandomMessage,
  OP_ShowContents, OP_OpenIt, OP_CloseIt, OP_LockIt, OP_UnlockIt, OP_OpenNOUN,
  OP_CloseNOUN, OP_LockNOUN, OP_UnlockNOUN, OP_ShowScore, OP_PlusScore,
  OP_MinusScore, OP_ShowInventory, OP_WaitForReturn, OP_TimePasses, OP_Delay,
  OP_ClearScreen, OP_DescribeThing, OP_LookAtRoom, OP_PrintMessage,
  OP_BlankLine, OP_Tone, OP_GetNumberInput, OP_AskQuestion,
  OP_ChangePassageway, OP_TurnFlagOn, OP_TurnFlagOff, OP_ToggleFlag,
  OP_TurnRoomFlagOn, OP_TurnRoomFlagOff, OP_ToggleRoomFlag, OP_TurnCounterOn,
  OP_TurnCounterOff, OP_SetVariableTo, OP_AddToVariable,
  OP_SubtractFromVariable, OP_AddVariables, OP_SubtractVariables,
  OP_RandomVariable, OP_NounToVariable, OP_ObjectToVariable, OP_Quote,
  OP_TimePlus, OP_TimeMinus, OP_SetHour, OP_SetMinute, OP_TimePlusVariable,
  OP_TimeMinusVariable, OP_SetHourToVariable, OP_SetMinutesToVariable,
  OP_SubtractFromTime, OP_SetDisambigPriority, OP_SetVariableToDeltaTime,
  OP_ChangeStatus, OP_MultiplyVariable, OP_DivideVariable, OP_ComputeRemainder,
  OP_WaitForKey, OP_SetHE, OP_SetSHE, OP_SetIT, OP_SetTHEY,
  OP_PrintMessageNoNL, OP_StandardMessage, OP_FailMessage, OP_FailStdMessage,
  OP_ErrMessage, OP_ErrStdMessage, OP_AND, OP_SetClass, OP_SetVariableToClass,
  OP_PushStack, OP_PopStack, OP_AddStack, OP_SubStack, OP_MultStack,
  OP_DivStack, OP_ModStack, OP_DupStack, OP_DiscardStack,
  OP_SetVariableToInput, OP_TurnAttrOn, OP_TurnAttrOff, OP_PushProp,
  OP_PopProp, OP_Goto, OP_OnFailGoto, OP_EndDisambig, OP_XRedirect,
  OP_CopyString, OP_UpcaseString, OP_DowncaseString, OP_TurnObjFlagON,
  OP_TurnObjFlagOFF, OP_ToggleObjFlag, OP_PushObjProp, OP_PopObjProp,
  OP_WinGame = 2000, OP_EndGame, OP_QuitThisCMD, OP_QuitAllCMDs,
  OP_DoneWithTurn, OP_next = 8000, OP_prev, OP_set, OP_add, OP_subtract,
  OP_multiply, OP_divide, OP_remainder,
};

// A stored cell: the token code in its low bits, the argument modes above.
constexpr int OP_MODE_SHIFT = 2048;  // optype * this = the mode bits of a cell
constexpr int OP_CODE_MASK = 2047;

// The two tokens whose argument is a jump target within the command.
inline bool is_jump_op(int op) { return op == OP_Goto || op == OP_OnFailGoto; }

extern const opdef cond_def[LAST_COND + 1];
extern const opdef act_def[LAST_ACT - START_ACT + 1];
extern const opdef end_def[LAST_END - START_END + 1];
extern const opdef illegal_def;
extern const opdef psuedo_def[LAST_PSEUDO - START_PSEUDO + 1];

// Entry of a token code; also of a stored cell with bit 15 clear, whose mode
// bits fall away. Any code outside the three ranges gives illegal_def.
const opdef *get_opdef(int op);
// As get_opdef, and the statement words 8000..8007.
const opdef *qgfc_get_opdef(int op);

// One argument type as authors meet it: its name in the token listing, a
// line of what it accepts (tokcat --help) and the full account (the token
// reference, tokcat --markdown).
struct argtype_rec {
  const char *name;
  const char *brief;
  const char *accepts;
};

constexpr int SCALAR_TYPES = 19;  // codes AGT_NUM..AGT_GENFLAG
constexpr int OBJECT_KINDS = 6;   // bits 0..5 of codes below 128

extern const argtype_rec argtype_scalar[SCALAR_TYPES];  // by code - AGT_NUM
extern const argtype_rec argtype_object[OBJECT_KINDS];  // by bit
extern const argtype_rec argtype_var[2];       // Var; Var[T], meant to hold a T
extern const argtype_rec argtype_none;         // ???: a code without a name

// The name of an argument type code as the token listing prints it: "Num",
// "Flag", "Room/Noun", "Var[Num]", ...; written into buf (size bytes).
void argtype_name(int t, char *buf, size_t size);
