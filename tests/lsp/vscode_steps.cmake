# Steps of the VS Code extension's tests, run by CTest with cmake -P:
#   -DSTEP=prepare  copy editors/vscode into WORK and install its npm packages
#                   from the lockfile (npm ci), unless that lockfile is installed already
#   -DSTEP=package  package WORK as a .vsix with @vscode/vsce and check what it holds
cmake_minimum_required(VERSION 3.20)

if(STEP STREQUAL "prepare")
  file(MAKE_DIRECTORY ${WORK})
  file(COPY ${SOURCE}/ DESTINATION ${WORK} PATTERN node_modules EXCLUDE PATTERN *.vsix EXCLUDE)
  set(stamp ${WORK}/node_modules/.vexa-installed-lock)
  file(SHA256 ${WORK}/package-lock.json lock)
  if(EXISTS ${stamp})
    file(READ ${stamp} installed)
    if(installed STREQUAL lock)
      return()
    endif()
  endif()
  execute_process(COMMAND ${NPM} ci --no-audit --no-fund --prefer-offline --loglevel=error
    WORKING_DIRECTORY ${WORK} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "npm ci failed: ${status}")
  endif()
  file(WRITE ${stamp} ${lock})
elseif(STEP STREQUAL "package")
  file(REMOVE ${WORK}/vexa.vsix)
  execute_process(COMMAND ${NPX} --no-install vsce package --allow-missing-repository --skip-license --out vexa.vsix
    WORKING_DIRECTORY ${WORK} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "vsce package failed: ${status}")
  endif()
  set(unpacked ${WORK}/vsix-contents)
  file(REMOVE_RECURSE ${unpacked})
  file(ARCHIVE_EXTRACT INPUT ${WORK}/vexa.vsix DESTINATION ${unpacked})
  foreach(part extension/package.json extension/extension.js extension/language-configuration.json
               extension/syntaxes/vexa.tmLanguage.json extension/node_modules/vscode-languageclient/node.js
               extension.vsixmanifest)
    if(NOT EXISTS ${unpacked}/${part})
      message(FATAL_ERROR "the .vsix lacks ${part}")
    endif()
  endforeach()
  foreach(part extension/test extension/node_modules/@vscode/vsce extension/node_modules/vscode-textmate)
    if(EXISTS ${unpacked}/${part})
      message(FATAL_ERROR "the .vsix holds ${part}, which only the tests need")
    endif()
  endforeach()
else()
  message(FATAL_ERROR "unknown STEP ${STEP}")
endif()
