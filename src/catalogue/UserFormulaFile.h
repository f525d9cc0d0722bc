#pragma once
// The user formula file "自定义暴雨强度公式.txt" beside the program: the user's own formulas,
// new versions of catalogue formulas and the ids of hidden catalogue formulas. GBK (or the BOM
// encoding it was read in), CR LF, comments ("//") and blank lines kept in place, written
// atomically. Fields are separated by "|":
//   record line:     id|province|city|type|a1|c|a1c|b|n
//   hidden-ids line: 0|id|id…   (only the first such line counts)
#include "common/TextFile.h"
#include <QString>
#include <QStringList>

inline constexpr int FirstUserFormulaId = 50001;
inline constexpr int CatalogueIdLimit = 50000; // catalogue ids are below this
// No line of the file has more fields than a hidden-ids line naming every catalogue id.
inline constexpr int MaxUserLineFields = CatalogueIdLimit + 1;

enum class UserLineKind { Comment, Blank, HiddenIds, Record };

// Kind of a line, told apart after trimming blanks.
UserLineKind ClassifyUserLine(const QString &line);
// Splits at every "|" (no quoting, empty fields kept) and trims each field.
QStringList SplitUserLine(const QString &line);
// The ids of the first hidden-ids line (trimmed, empty fields dropped).
QStringList HiddenIds(const QStringList &lines);

// A formula as the add/modify dialog gives it (texts untrimmed; they are trimmed when written).
struct UserFormulaRecord {
    QString province;
    QString city;
    int type = 0;
    QString a1, c, a1c, b, n;
};

// A record line's source and note travel as comment lines right above it ("// 出处：…",
// "// 备注：…"), which every reader of records skips.
// The source (出处) and note (备注) of the record line at index, from the comment lines right above
// it (empty when there is none).
QString RecordSource(const QStringList &lines, int index);
QString RecordNote(const QStringList &lines, int index);
// The comment lines that carry a source and a note (none for empty texts; line breaks become blanks).
QStringList RecordComments(const QString &source, const QString &note = QString());

// Throws RlError when a text cannot be stored in the file: it contains "|" or a line break, or
// it begins with a double quote. field names the field for the message.
void CheckUserFieldText(const QString &text, const QString &field);

class UserFormulaFile
{
  public:
    // path: usually DefaultPath().
    explicit UserFormulaFile(QString path = DefaultPath());

    // The user files folder (UserFilesFolder: beside a portable program, the user's data
    // folder for an installed one) followed by "自定义暴雨强度公式.txt".
    static QString DefaultPath();
    static QString FileName(); // "自定义暴雨强度公式.txt"

    QString Path() const { return m_path; }
    // The file's name as messages name it ("自定义暴雨强度公式.txt", or the file given instead).
    QString ShownName() const;
    // UserFormulaLines: the file's lines as held in memory.
    const QStringList &Lines() const { return m_lines; }
    void SetLines(const QStringList &lines) { m_lines = lines; }

    // Replaces the lines by the file's when it exists; otherwise the lines in memory stay.
    // Throws RlError naming the file when it cannot be read or decoded, is not a regular file,
    // is larger than 16 MB or has a line of more than MaxUserLineFields fields.
    void Load();

    // The first id from 50001 up that is no record line's id. Throws RlError (naming the line)
    // when a record line's id is not a whole number.
    int NextId() const;

    // Appends a new record line with NextId(), preceded by its comment lines, and writes the
    // file; returns the id.
    int Add(const UserFormulaRecord &r, const QStringList &commentsBefore = {});
    // Appends one record line per record, each with the next free id and preceded by its comment
    // lines (commentsBefore[i], may be empty), and writes the file once. Returns the ids.
    QList<int> AddRecords(const QList<UserFormulaRecord> &records, const QList<QStringList> &commentsBefore);
    // Appends a record line with the given id (a catalogue id or an own id) and writes the file:
    // being the last line of the id, it is the version the lists show.
    void Modify(int id, const UserFormulaRecord &r, const QStringList &commentsBefore = {});
    // Removes every record line of the id with its source and note comments; a catalogue id
    // (below 50000) is also appended to the hidden-ids line (created as "0|id" when there is
    // none). Writes the file.
    void Delete(const QString &id);
    // Takes the ids off the hidden-ids line (the line goes when no id is left), so those
    // catalogue formulas are listed again. Writes the file when anything changed.
    void Unhide(const QStringList &ids);

    // The record line text for an id and a record (fields trimmed and checked).
    static QString MakeRecordLine(int id, const UserFormulaRecord &r);

  private:
    // Writes lines to the file; only after success do they become Lines(). Throws RlError.
    void Commit(const QStringList &lines);

    QString m_path;
    QStringList m_lines;
    TextEncoding m_encoding = TextEncoding::Gbk;
};
