" VEXA assembly: comments start with ';' (or '#').
if exists('b:did_ftplugin')
  finish
endif
let b:did_ftplugin = 1
setlocal commentstring=;\ %s
setlocal comments=:;,:#
" Mnemonics are upper case and registers lower case: keep them as written.
setlocal noignorecase
let b:undo_ftplugin = 'setlocal commentstring< comments< ignorecase<'
