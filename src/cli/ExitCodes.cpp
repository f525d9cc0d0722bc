/*
 * Supplies the exit code table for the help texts and the wording for a character position in an
 * expression.
 */
#include "ExitCodes.h"

QString ExitCodesHelp()
{
    return QStringLiteral("退出码：\n"
                          "  0  完成\n"
                          "  1  出错：stderr 上为“出错：”和消息，有位置（行、单元格或字符）时位置在下一行\n"
                          "  2  用法或选项值有误：消息在 stderr（输入值有误时与窗口的气泡提示相同，\n"
                          "     如“出错：[重现期P]数值有误，请检查！”）\n"
                          "  3  无法打开数据库\n"
                          "  4  数据库的版本与程序不符\n"
                          "  5  无法读取自定义公式文件，或写入标准输出失败\n"
                          "  6  没有适用于该 P 和 t 的公式（stdout 上为“没有对应的公式”）\n"
                          "  7  某管段的流量超过其管材的最大管径（表格照常打印和写出，消息在 stderr）");
}

QString CharacterPlace(int character)
{
    // Zero is a real position and gives 第1个字符; a negative value such as -1 means no place and
    // gives an empty string.
    return character >= 0 ? QStringLiteral("第%1个字符").arg(character + 1) : QString();
}
