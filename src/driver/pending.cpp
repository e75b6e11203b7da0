/*   "pending" : placeholders for entry points still being built   */
// Weak definitions: any real definition elsewhere replaces them at link time.
// This file shrinks as the stages are written and goes away when empty.

#include "driver/diag.h"
#include "filename/fileaccess.h"
#include "gamedata/gamedata.h"
#include "gamefile/writer.h"
#include "symbol/define.h"
#include "symbol/symtab.h"
#include "util/host.h"
#include "util/memory.h"
#include <cstdlib>
#include <cstring>
#include "auxfiles/auxfiles.h"
#include "command/cmdhead.h"
#include "command/metatoken.h"
#include "compile/descr.h"
#include "compile/game.h"
#include "compile/vocab.h"
#include "gamedata/dict.h"
#include "objects/objdefaults.h"
#include "objects/objects.h"
#include "source/linereader.h"
#include "source/preproc.h"
#include "symbol/decl.h"
#include "symbol/operand.h"
#include "symbol/userattr.h"


