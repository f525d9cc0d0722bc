#pragma once
// The exit codes of rainledger-cli: one meaning each, the same for every command; every command's
// --help prints the table.
#include <QString>

namespace CliExit
{
enum Code : int {
    Done = 0,
    Error = 1,               // "出错：" and the message on stderr (the place on the next line)
    Usage = 2,               // bad usage or a bad option value
    CatalogueUnreadable = 3, // the catalogue file is missing or cannot be opened
    CatalogueVersion = 4,    // a catalogue of another version
    UserFileUnreadable = 5,  // the user formula file cannot be read
    OutputFailed = 5,        // a file or standard output cannot be written (an I/O error, as above)
    NoFormula = 6,           // no formula applies to P and t
    SegmentTooBig = 7,       // a segment's flow exceeds the largest pipe of its material
};
} // namespace CliExit

// "退出码：" and one line a code, for the end of a command's --help.
QString ExitCodesHelp();

// The place of a failure in an expression, printed on the line after the message: the 0-based
// character as "第12个字符" (counted from 1); empty when there is none.
QString CharacterPlace(int character);
