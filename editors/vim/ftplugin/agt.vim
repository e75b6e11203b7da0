" Vim filetype plugin: AGT game sources for qgfc
" Comments begin with "!" (also ";", "*" and ">"); :make runs qgfc.
if exists("b:did_ftplugin")
  finish
endif
let b:did_ftplugin = 1

setlocal commentstring=!\ %s
setlocal comments=:!,:;
setlocal iskeyword=@,48-57,_
compiler qgfc

let b:undo_ftplugin = "setlocal commentstring< comments< iskeyword< makeprg< errorformat<"
