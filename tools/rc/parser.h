// Turns the tokens of a preprocessed resource script into resources.
//
// Statements:
//   POINTER id [options] file         (ICON is the same)   an RT_POINTER; a file ending
//                                      in .txt is a text picture (icon_picture.h), any
//                                      other file is taken as a pointer file as it is
//   DLGINCLUDE id file                 an RT_DLGINCLUDE: the file name, zero-terminated
//   DLGTEMPLATE id [options] BEGIN item END                 an RT_DIALOG
// options: PRELOAD LOADONCALL FIXED MOVEABLE DISCARDABLE (accepted; all resources are
// in the executable). BEGIN and END may also be written { and }.
//
// Items, each optionally followed by CTLDATA and PRESPARAMS statements and by a
// BEGIN ... END block of child items:
//   DIALOG text, id, x, y, cx, cy [, style [, frame flags]]
//   CONTROL text, id, x, y, cx, cy, class [, style]
//   LTEXT, RTEXT, CTEXT, GROUPBOX, PUSHBUTTON, DEFPUSHBUTTON, CHECKBOX, AUTOCHECKBOX,
//   RADIOBUTTON, AUTORADIOBUTTON, ENTRYFIELD, MLE, COMBOBOX   text, id, x, y, cx, cy [, style]
//   LISTBOX, SPINBUTTON, CONTAINER, SLIDER, VALUESET, NOTEBOOK   id, x, y, cx, cy [, style]
// A style is `term | term ...` where a term `NOT x` clears x: each statement starts
// from its default style (parser.cpp lists them; CONTROL's is 0), then the terms apply
// from left to right. A DIALOG's control data is its frame flags as a ULONG.
//   CTLDATA value, ...      a value with an L suffix anywhere is a ULONG, any other a
//                           USHORT; a string gives its bytes and a zero
//   PRESPARAMS id, value, ...   one entry: strings zero-terminated, numbers as ULONGs
// Expressions: numbers (decimal, 0x hex, U/L suffixes), | & + -, unary - and ~,
// parentheses, and casts such as (PSZ), which are ignored.
#pragma once

#include <span>
#include <vector>

#include "files.h"
#include "lexer.h"
#include "resource.h"

namespace rc {

// Throws ScriptError at the first error.
std::vector<Resource> Parse(std::span<const Token> tokens, const FileFinder& files);

}  // namespace rc
