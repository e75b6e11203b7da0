" Vim compiler file: qgfc, the compiler of AGT game sources
" :make compiles the game of the current file, or g:qgfc_game when it is set
" as the compiler is chosen (an include file is no game of its own), and
" reads qgfc's GNU form: FILE:LINE:COL: LEVEL: MESSAGE, or without a column
" FILE:LINE: LEVEL: MESSAGE, LEVEL one of note, warning, error, fatal error;
" a warning ends with " [-WNAME]". Every other line (the echoed source
" line and the caret line below a message, the summary) is passed over.
if exists("current_compiler")
  finish
endif
let current_compiler = "qgfc"

if exists(":CompilerSet") != 2
  command -nargs=* CompilerSet setlocal <args>
endif

let s:cpo_save = &cpo
set cpo&vim

CompilerSet makeprg=qgfc\ --error-format=gnu\ -q\ %:r:S
CompilerSet errorformat=
      \%f:%l:%c:\ fatal\ %trror:\ %m,
      \%f:%l:\ fatal\ %trror:\ %m,
      \%f:%l:%c:\ %trror:\ %m,
      \%f:%l:%c:\ %tarning:\ %m,
      \%f:%l:%c:\ %tote:\ %m,
      \%f:%l:\ %trror:\ %m,
      \%f:%l:\ %tarning:\ %m,
      \%f:%l:\ %tote:\ %m,
      \qgfc:\ fatal\ %trror:\ %m,
      \qgfc:\ %trror:\ %m,
      \qgfc:\ %tarning:\ %m,
      \qgfc:\ %tote:\ %m,
      \%-G%.%#

if exists('g:qgfc_game')
  let &l:makeprg = 'qgfc --error-format=gnu -q ' . shellescape(g:qgfc_game)
endif

let &cpo = s:cpo_save
unlet s:cpo_save
