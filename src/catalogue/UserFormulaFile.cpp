/*
 * Holds the user formula file as a list of text lines and reads or edits it without a separate
 * parsed model. ClassifyUserLine decides what a line is and SplitUserLine takes it apart; the
 * other functions build on these two. Each edit works on a copy of the lines and ends in Commit,
 * which writes the file before the copy replaces the lines in memory. Load has to run first if an
 * existing file's content is to survive, because an edit writes out the whole list.
 */
#include "catalogue/UserFormulaFile.h"

#include "common/Error.h"
#include "common/FileChecks.h"
#include "common/ProgramFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSet>

// The order of the tests matters: blank lines and comments are ruled out before the first field is
// looked at. Only the exact text "0" marks a hidden-ids line, so "0|12|15" is one while "00|12" is
// a record. Whatever is left counts as a record, even if its fields make no sense.
UserLineKind ClassifyUserLine(const QString &line)
{
    const QString t = line.trimmed();
    if (t.isEmpty())
        return UserLineKind::Blank;
    if (t.startsWith(QLatin1String("//")))
        return UserLineKind::Comment;
    if (t.section(QLatin1Char('|'), 0, 0).trimmed() == QLatin1String("0"))
        return UserLineKind::HiddenIds;
    return UserLineKind::Record;
}

// Fields are separated by "|". A field that begins with a double quote is a quoted field: it runs to
// the matching closing quote ("" inside stands for one quote, a "|" inside belongs to the field, no
// closing quote runs to the end of the line); what follows the closing quote up to the next "|" is
// kept. Every field is trimmed.
QStringList SplitUserLine(const QString &line)
{
    // The result has at least one field, even for an empty line, so callers may use first()
    // unchecked. For example, "a|" gives "a" and an empty field.
    QStringList fields;
    const qsizetype n = line.size();
    qsizetype i = 0;
    while (true) {
        QString field;
        qsizetype j = i;
        while (j < n && (line[j] == QLatin1Char(' ') || line[j] == QLatin1Char('\t')))
            ++j;
        // In a quoted field i moves past the closing quote, so the search for the next bar starts
        // behind it. With "x|y"|z the loop collects x|y, the bar found is the one before z, and
        // the fields are x|y and z. An unquoted field leaves i at its start, and the whole field
        // comes from mid() below.
        if (j < n && line[j] == QLatin1Char('"')) {
            i = j + 1;
            while (i < n) {
                if (line[i] == QLatin1Char('"')) {
                    if (i + 1 < n && line[i + 1] == QLatin1Char('"')) {
                        field += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += line[i++];
            }
        }
        const qsizetype bar = line.indexOf(QLatin1Char('|'), i);
        field += line.mid(i, bar < 0 ? -1 : bar - i);
        fields << field.trimmed();
        if (bar < 0)
            break;
        i = bar + 1;
    }
    return fields;
}

QStringList HiddenIds(const QStringList &lines)
{
    for (const QString &line : lines) {
        if (ClassifyUserLine(line) != UserLineKind::HiddenIds)
            continue;
        QStringList ids = SplitUserLine(line).mid(1);
        ids.removeAll(QString());
        return ids;
    }
    return {};
}

// These three cases would not survive being read back: a bar would shift all later fields, a line
// break would split the record in two, and a leading quote would start a quoted field. The quote
// test trims first because the text is stored trimmed. Empty text passes.
void CheckUserFieldText(const QString &text, const QString &field)
{
    if (text.contains(QLatin1Char('|')))
        throw RlError(QStringLiteral("%1不能包含字符“|”，请修改！").arg(field));
    if (text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n')))
        throw RlError(QStringLiteral("%1不能包含换行，请修改！").arg(field));
    if (text.trimmed().startsWith(QLatin1Char('"')))
        throw RlError(QStringLiteral("%1不能以双引号开头，请修改！").arg(field));
}

UserFormulaFile::UserFormulaFile(QString path) : m_path(std::move(path)) {}

QString UserFormulaFile::FileName()
{
    return QStringLiteral("自定义暴雨强度公式.txt");
}

QString UserFormulaFile::ShownName() const
{
    const QString name = QFileInfo(m_path).fileName();
    return name.isEmpty() ? FileName() : name;
}

QString UserFormulaFile::DefaultPath()
{
    // Beside a portable program, in the user's data folder for an installed one.
    return UserFilesFolder() + FileName();
}

void UserFormulaFile::Load()
{
    if (!QFileInfo::exists(m_path))
        return;
    TextFileData data = ReadTextFile(m_path, MaxUserFormulaFileBytes);
    for (qsizetype i = 0; i < data.lines.size(); ++i) {
        // Bars are counted instead of splitting the line. A line with n bars has at most n + 1
        // fields, so 50000 bars (50001 fields) still pass and 50001 bars are refused. Lines and
        // encoding are assigned only after every line has passed, so a throw leaves the previous
        // content in place.
        if (data.lines.at(i).count(QLatin1Char('|')) >= MaxUserLineFields)
            throw RlError(QStringLiteral("文件“%1”第%2行的项数超过了%3个，无法识别")
                              .arg(QDir::toNativeSeparators(m_path))
                              .arg(i + 1)
                              .arg(MaxUserLineFields),
                          int(i + 1));
    }
    m_lines = data.lines;
    m_encoding = data.encoding;
}

// Gaps are filled: with 50001 and 50003 taken the result is 50002. One unreadable record id stops
// the search, and so blocks Add and AddRecords before anything is written.
int UserFormulaFile::NextId() const
{
    QSet<qlonglong> used;
    for (int i = 0; i < m_lines.size(); ++i) {
        if (ClassifyUserLine(m_lines[i]) != UserLineKind::Record)
            continue;
        const QString id = SplitUserLine(m_lines[i]).first();
        bool ok = false;
        const qlonglong v = id.toLongLong(&ok, 10);
        if (!ok)
            throw RlError(QStringLiteral("%1第%2行的编号“%3”不是整数").arg(ShownName()).arg(i + 1).arg(id),
                          i + 1);
        used.insert(v);
    }
    int id = FirstUserFormulaId;
    while (used.contains(id))
        ++id;
    return id;
}

QString UserFormulaFile::MakeRecordLine(int id, const UserFormulaRecord &r)
{
    const std::pair<const QString *, const char *> texts[] = {{&r.province, "[省/直辖市]"},
                                                              {&r.city, "[市/地]"},
                                                              {&r.a1, "[a1]"},
                                                              {&r.c, "[c]"},
                                                              {&r.a1c, "[a1c]"},
                                                              {&r.b, "[b]"},
                                                              {&r.n, "[n]"}};
    // All texts are checked before the line is joined, so a throw here comes before any Commit of
    // the calling edit.
    for (const auto &[text, name] : texts)
        CheckUserFieldText(*text, QString::fromUtf8(name));
    return QStringList{QString::number(id),     r.province.trimmed(), r.city.trimmed(),
                       QString::number(r.type), r.a1.trimmed(),       r.c.trimmed(),
                       r.a1c.trimmed(),         r.b.trimmed(),        r.n.trimmed()}
        .join(QLatin1Char('|'));
}

namespace
{
const QString kSourceComment = QStringLiteral("// 出处：");
const QString kNoteComment = QStringLiteral("// 备注：");

// The text after prefix on the nearest of the comment lines right above index.
QString commentAbove(const QStringList &lines, int index, const QString &prefix)
{
    // The walk ends at the first line that is not a comment, so a blank line cuts a record off
    // from comments further up. Comments with another prefix are passed over, and if the prefix
    // occurs twice the lower one wins.
    for (int k = index - 1; k >= 0 && ClassifyUserLine(lines[k]) == UserLineKind::Comment; --k) {
        const QString c = lines[k].trimmed();
        if (c.startsWith(prefix))
            return c.mid(prefix.size()).trimmed();
    }
    return QString();
}

// Keeps a source or note on one comment line; a second line would lack the "//" and be read as a
// record. "a\r\nb" becomes a and b with two blanks between.
QString oneLine(QString text)
{
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text.trimmed();
}

bool isRecordComment(const QString &line)
{
    const QString t = line.trimmed();
    return t.startsWith(kSourceComment) || t.startsWith(kNoteComment);
}
} // namespace

QString RecordSource(const QStringList &lines, int index)
{
    return commentAbove(lines, index, kSourceComment);
}

QString RecordNote(const QStringList &lines, int index)
{
    return commentAbove(lines, index, kNoteComment);
}

QStringList RecordComments(const QString &source, const QString &note)
{
    QStringList c;
    if (!oneLine(source).isEmpty())
        c << kSourceComment + oneLine(source);
    if (!oneLine(note).isEmpty())
        c << kNoteComment + oneLine(note);
    return c;
}

int UserFormulaFile::Add(const UserFormulaRecord &r, const QStringList &commentsBefore)
{
    const int id = NextId();
    Commit(m_lines + commentsBefore + QStringList{MakeRecordLine(id, r)});
    return id;
}

QList<int> UserFormulaFile::AddRecords(const QList<UserFormulaRecord> &records,
                                       const QList<QStringList> &commentsBefore)
{
    if (records.isEmpty())
        return {};
    QStringList lines = m_lines;
    QList<int> ids;
    int next = NextId();
    // The ids are collected once and each new one is added, so rows of the same batch can't
    // collide. With 50001 and 50003 taken, two records get 50002 and 50004.
    QSet<int> used;
    for (const QString &line : m_lines) // NextId() has checked that every id reads
        if (ClassifyUserLine(line) == UserLineKind::Record)
            used.insert(SplitUserLine(line).first().toInt());
    for (qsizetype i = 0; i < records.size(); ++i) {
        while (used.contains(next))
            ++next;
        // value(i) gives an empty list when there are fewer comment lists than records.
        lines += commentsBefore.value(i);
        lines << MakeRecordLine(next, records[i]);
        used.insert(next);
        ids << next;
    }
    Commit(lines);
    return ids;
}

void UserFormulaFile::Modify(int id, const UserFormulaRecord &r, const QStringList &commentsBefore)
{
    // Earlier lines of the id stay in the file; the new one takes effect by standing last, so the
    // order of record lines must be preserved.
    Commit(m_lines + commentsBefore + QStringList{MakeRecordLine(id, r)});
}

void UserFormulaFile::Delete(const QString &idText)
{
    const QString id = idText.trimmed();
    QStringList lines = m_lines;
    bool changed = false;
    // Every record line of the id goes: a modified formula then disappears at the first delete.
    for (int i = lines.size() - 1; i >= 0; --i) {
        if (ClassifyUserLine(lines[i]) == UserLineKind::Record && SplitUserLine(lines[i]).first() == id) {
            lines.removeAt(i);
            // Its source and note go with it: left, they would belong to the line below.
            while (i > 0 && isRecordComment(lines[i - 1]))
                lines.removeAt(--i);
            changed = true;
        }
    }
    bool ok = false;
    const qlonglong v = id.toLongLong(&ok, 10);
    // Removing the user's lines would only bring the catalogue's own version back into view, so a
    // catalogue id must also be hidden. An own id such as 50001 skips this step.
    if (ok && v < CatalogueIdLimit) {
        int hidden = -1;
        for (int i = 0; i < lines.size() && hidden < 0; ++i)
            if (ClassifyUserLine(lines[i]) == UserLineKind::HiddenIds)
                hidden = i;
        if (hidden < 0) {
            lines << QStringLiteral("0|") + id;
            changed = true;
        } else {
            QStringList ids = SplitUserLine(lines[hidden]).mid(1);
            ids.removeAll(QString());
            if (!ids.contains(id)) {
                lines[hidden] =
                    (QStringList{QStringLiteral("0")} + ids + QStringList{id}).join(QLatin1Char('|'));
                changed = true;
            }
        }
    }
    if (changed)
        Commit(lines);
}

void UserFormulaFile::Unhide(const QStringList &shown)
{
    QStringList lines = m_lines;
    for (int i = 0; i < lines.size(); ++i) {
        if (ClassifyUserLine(lines[i]) != UserLineKind::HiddenIds)
            continue;
        QStringList ids = SplitUserLine(lines[i]).mid(1);
        ids.removeAll(QString());
        const qsizetype before = ids.size();
        for (const QString &id : shown)
            ids.removeAll(id.trimmed());
        // Only the first hidden-ids line is edited, matching HiddenIds; if none of the ids was on
        // it, the file is not written.
        if (ids.size() == before)
            return;
        if (ids.isEmpty())
            lines.removeAt(i);
        else
            lines[i] = (QStringList{QStringLiteral("0")} + ids).join(QLatin1Char('|'));
        Commit(lines);
        return;
    }
}

void UserFormulaFile::Commit(const QStringList &lines)
{
    // The write comes first: if it throws, m_lines still holds the state before the edit.
    WriteTextFile(m_path, lines, m_encoding);
    m_lines = lines;
}
