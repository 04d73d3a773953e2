# The code a build runs, laid out together at the start of vexa's text.
#
# The kernel maps the pages of a program's text around each page it touches
# (64 KiB at a time), so a build's resident memory follows how far apart the
# functions it runs lie rather than how many there are. Every function gets
# a section of its own, unused ones are dropped at the link, and lld places
# the functions that cmake/hot_text_order.txt names (the ones a build of the
# benchmark project runs, from bench/hot_text_order) first, in that order:
# the language server, the SARIF log, disc images and the other commands stay
# in pages a build never maps. A name missing from the binary is skipped, so
# a stale list only costs memory, never correctness.
#
# Included before the libraries are declared, since their objects need the
# sections; vexa_order_hot_text(target) then sets the link of one program.
include(CheckLinkerFlag)

set(VEXA_HOT_TEXT_ORDER_FILE ${CMAKE_CURRENT_LIST_DIR}/hot_text_order.txt)
option(VEXA_HOT_TEXT "Lay out the code a build runs together in vexa (needs lld)" ON)

set(VEXA_HOT_TEXT_LINK_OPTIONS "")
if(VEXA_HOT_TEXT AND NOT WIN32 AND NOT VEXA_SANITIZE AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  add_compile_options(-ffunction-sections -fdata-sections)
  set(VEXA_HOT_TEXT_LINK_OPTIONS -Wl,--gc-sections)
  check_linker_flag(CXX "-fuse-ld=lld" VEXA_HAVE_LLD)
  if(VEXA_HAVE_LLD)
    list(APPEND VEXA_HOT_TEXT_LINK_OPTIONS -fuse-ld=lld
      -Wl,--symbol-ordering-file=${VEXA_HOT_TEXT_ORDER_FILE} -Wl,--no-warn-symbol-ordering)
  else()
    message(STATUS "lld not found: vexa is linked without its hot code laid out together")
  endif()
endif()

function(vexa_order_hot_text target)
  if(VEXA_HOT_TEXT_LINK_OPTIONS)
    target_link_options(${target} PRIVATE ${VEXA_HOT_TEXT_LINK_OPTIONS})
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${VEXA_HOT_TEXT_ORDER_FILE})
  endif()
endfunction()
