# Installs the build into a scratch prefix and opens a .vexa file in
# Neovim with that prefix among its data directories, as a system that
# installed the package has /usr/share: the file type, the syntax and the
# LSP set-up must come from the installed files.
# Run with -P and -DBUILD_DIR, -DPREFIX, -DDATA_DIR, -DNVIM, and -DVIM when Vim is there.
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "installing into ${PREFIX} failed: ${result}")
endif()
foreach(part vim/vimfiles/ftdetect/vexa.vim vim/vimfiles/syntax/vexa.vim vim/vimfiles/ftplugin/vexa.vim
             nvim/site/ftdetect/vexa.vim nvim/site/syntax/vexa.vim nvim/site/lua/vexa/lsp.lua)
  if(NOT EXISTS "${PREFIX}/${DATA_DIR}/${part}")
    message(FATAL_ERROR "${part} is not installed")
  endif()
endforeach()
file(WRITE "${PREFIX}/probe.vexa" "    NOOP\n")
set(check "lua local ok = vim.bo.filetype == 'vexa' and vim.b.current_syntax == 'vexa' and pcall(require, 'vexa.lsp') and vim.bo.commentstring == '; %s'; vim.cmd(ok and 'qall!' or 'cquit 1')")
execute_process(COMMAND ${CMAKE_COMMAND} -E env "XDG_DATA_DIRS=${PREFIX}/${DATA_DIR}"
                "${NVIM}" --headless --clean -c "syntax on" -c "edit ${PREFIX}/probe.vexa" -c "${check}"
                RESULT_VARIABLE result OUTPUT_VARIABLE said ERROR_VARIABLE said)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Neovim does not find the installed files: ${result} ${said}")
endif()

# Vim, when there is one, looks in $VIM/vimfiles: with VIM at the prefix
# (and its own runtime where it is) it must find the installed files there.
if(VIM)
  execute_process(COMMAND "${VIM}" -N -u NONE -i NONE -es "+call writefile([$VIMRUNTIME], '${PREFIX}/runtime.txt')" "+qall!"
                  RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET)
  file(STRINGS "${PREFIX}/runtime.txt" runtime LIMIT_COUNT 1)
  set(check "if &filetype ==# 'vexa' && b:current_syntax ==# 'vexa' && &commentstring ==# '; %s' | qall! | else | cquit 1 | endif")
  execute_process(COMMAND ${CMAKE_COMMAND} -E env "VIM=${PREFIX}/${DATA_DIR}/vim" "VIMRUNTIME=${runtime}"
                  "${VIM}" -N -u NONE -i NONE -es -c "filetype plugin on" -c "syntax on" -c "edit ${PREFIX}/probe.vexa"
                  -c "${check}" RESULT_VARIABLE result OUTPUT_VARIABLE said ERROR_VARIABLE said)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "Vim does not find the installed files: ${result} ${said}")
  endif()
endif()
