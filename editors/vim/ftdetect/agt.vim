" Vim filetype detection: AGT game sources for qgfc
" A game is NAME.agt, or the split form NAME.dat, NAME.cmd, NAME.msg; its
" standard messages are NAME.std or agt.std. The split form's .cmd and .msg
" (names that other file types claim) are sources only beside a NAME.dat.
au BufNewFile,BufRead *.agt,*.std setlocal filetype=agt
au BufNewFile,BufRead *.dat,*.cmd,*.msg
      \ if expand('<afile>:e') ==? 'dat' || filereadable(expand('<afile>:r') . '.dat') |
      \   setlocal filetype=agt |
      \ endif
