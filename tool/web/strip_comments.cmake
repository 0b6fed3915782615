cmake_minimum_required(VERSION 3.25)
# Copies one of the page's scripts without its whole-line // comments: the
# site carries what runs, the source keeps the comments.
#   cmake -DINPUT=main.js -DOUTPUT=site/main.js -P strip_comments.cmake
file(READ ${INPUT} text)
string(REGEX REPLACE "^[ \t]*//[^\n]*\n" "" text "${text}")
string(REGEX REPLACE "\n[ \t]*//[^\n]*" "" text "${text}")
file(WRITE ${OUTPUT} "${text}")
