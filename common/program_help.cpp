/*
 * Holds the finished --help texts as constants, in the form that AnswerStandardOption takes as its
 * `help` argument and writes to standard output byte for byte. Each text is one literal joined
 * from adjacent pieces, so each line carries its own newline, the last one included; nothing is
 * added or wrapped later. The views point at literals, which live for the whole run and need no
 * owner. The header has to be included here: its extern declarations give these const objects the
 * external linkage that a const at namespace scope otherwise lacks.
 */
#include "common/program_help.hpp"

namespace quirn::help {

// EXEFILE can be the only argument, just like --help. AnswerStandardOption claims the bare word
// when it stands alone, so a file of that name needs the ./ form that the text advises.
const std::string_view kQuirnCfg =
    "usage: quirncfg [EXEFILE]\n"
    " Compiles QUIRN.CFG from quirncfg's own folder and writes the settings into every\n"
    " executable named by [ExeFile], then EXEFILE, then QUIRN.EXE beside quirncfg.\n"
    " A self-viewing executable (made by selfshow) and quirnm itself get the settings their\n"
    " configuration block holds: colours, speeds, mouse and wrapping.\n"
    "\n"
    "On Linux:\n"
    " QUIRN.CFG is read from the folder quirncfg lies in (after make install: $PREFIX/bin);\n"
    " without one the defaults are written. EXEFILE is looked for as given, then along PATH.\n"
    " Exit code 0, or 1 when QUIRN.CFG has no section or an unclosed section name.\n"
    " A file named --help or --version is given as ./--help.\n"
    " See quirncfg(1) and quirn.cfg(5).\n";

// The usage takes two file names, so --help as <infile> beside an <outfile> makes argc 3, which
// AnswerStandardOption leaves to the program.
const std::string_view kTabSqz =
    "usage: tabsqz <infile> <outfile> [/<Level>] [/C|/L]\n"
    " Reduces the size of textfiles by replacing SPACE-sequences with\n"
    " equivalent TABs and removing TABs/SPACEs from the end of lines.\n"
    " <Level> : what TABSQZ is allowed to change:\n"
    "   0: don't compress at all, but convert TABs to SPACEs -> losless\n"
    "   1: replace SPACE-sequences w/ TABs -> losless (DEFAULT)\n"
    "   2: process ASCII-255 like SPACE, else the same as Level 1 -> losless\n"
    "   3: skip empty lines, else the same as Level 2 -> lossy\n"
    " /C|/L : terminate a line with a single CR|LF, instead of CR+LF\n"
    "\n"
    "On Linux:\n"
    " File names are upper-cased as on DOS and looked up without regard to case.\n"
    " A run-time error stop also names the file and the error on standard error.\n"
    " A file named --help or --version is given as ./--help.\n"
    " See tabsqz(1).\n";

// The doubled backslashes are escapes and print as single ones; $PREFIX prints as it stands, since
// fwrite expands nothing. `switch --help x` has argc 3, so it is not taken for the option.
const std::string_view kSwitch =
    "usage: switch [PARAMS...]\n"
    " Reads SWITCH.INI beside switch, waits the timer ticks of its first line for a key and\n"
    " runs the entry whose number is the key's scan code (00: no key; without a match the\n"
    " last line) with the entry's parameters and PARAMS. While the program runs, switch is\n"
    " swapped out to expanded memory, extended memory or a swap file.\n"
    "\n"
    "On Linux:\n"
    " SWITCH.INI lies in switch's own folder (after make install: $PREFIX/bin).\n"
    " The programs are host programs; C:\\USR\\BIN\\VIM. names /usr/bin/vim.\n"
    " Exit code 0; a missing SWITCH.INI is run-time error 2, named on standard error.\n"
    " switch --help and switch --version answer here; all other parameters are passed on.\n"
    " See switch(1) and switch.ini(5).\n";

// The 64KB limit agrees with FileInformation::TextSize, a 16-bit length of the decoded text: 65535
// is the largest value it can hold.
const std::string_view kSelfShow =
    "usage: selfshow <textfile> [<destination.EXE>] [/U]\n"
    " - Makes a textfile self-executable, based on a small Quirn-version.\n"
    "   (Fileviewer with softscrolling.) The actual text will be compressed, but\n"
    "   it's original size MUST be lower than 64KB!\n"
    " /U converts a UTF-8 text to code page 437 first (the viewer's character set).\n"
    "\n"
    "On Linux:\n"
    " Without a destination the extension becomes EXE; names are upper-cased as on DOS.\n"
    " The console text goes to the terminal (QUIRN_TTY), else to standard error.\n"
    " Exit code 0 after \"Done.\", else 1.\n"
    " A file named --help or --version is given as ./--help.\n"
    " See selfshow(1), quirnm(1) and quirn(7).\n";

// That parameters are ignored does not extend to a lone --help or --version, which
// common/standard_options.hpp reserves in every program.
const std::string_view kQuirnM =
    "usage: quirnm\n"
    " The viewer module that every self-viewing executable carries; started as it is (it\n"
    " carries no text) it ends with exit code 8. Esc ends the viewer; Up, Down, PgUp, PgDn,\n"
    " Home, End, Left and Right move the text; the mouse scrolls like a joystick.\n"
    "\n"
    "On Linux:\n"
    " The screen is a window, else the terminal, else headless (QUIRN_DISPLAY); with\n"
    " standard output a pipe or a file the text is written there instead.\n"
    " quirncfg sets its colours and speeds. Parameters are ignored.\n"
    " See quirnm(1) and quirn(7).\n";

// $SHELL is shown as the variable's name, not its value, so the text is the same for each user.
const std::string_view kCommandCom =
    "usage: COMMAND.COM [/C NAME ARGS]\n"
    " The command processor of the virtual PC: /C NAME.BAT runs the batch file (a shell\n"
    " script, run by /bin/sh); /C PROGRAM runs the program found by the DOS rules (as given,\n"
    " else .COM, .EXE, .BAT, in the folder given or the current one, then along PATH).\n"
    " Without /C it starts $SHELL, else /bin/sh.\n"
    "\n"
    "On Linux:\n"
    " COMSPEC names it when the host names no command processor. See quirn(7).\n";

}  // namespace quirn::help
