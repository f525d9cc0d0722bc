#include "ExitCodes.h"

QString ExitCodesHelp()
{
    return QStringLiteral(
        "Exit codes:\n"
        "  0  done\n"
        "  1  error: \"出错：\" and the message on stderr, the place (line, cell or character) on the\n"
        "     next line where it has one\n"
        "  2  bad usage or a bad option value: the message on stderr (a bad input value as the\n"
        "     window's balloon text, e.g. \"出错：[重现期P]数值有误，请检查！\")\n"
        "  3  the catalogue cannot be opened\n"
        "  4  a catalogue of another version\n"
        "  5  the user formula file cannot be read\n"
        "  6  no formula applies to P and t (\"没有对应的公式\" on stdout)\n"
        "  7  a segment's flow exceeds the largest pipe of its material (the table is still printed\n"
        "     and written, the message on stderr)");
}

QString CharacterPlace(int character)
{
    return character >= 0 ? QStringLiteral("第%1个字符").arg(character + 1) : QString();
}
