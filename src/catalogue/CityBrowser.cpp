/*
 * Merges the rows of the storm table with the lines of a user formula file into three results:
 * province names, city names and the formula records of one city. Each level has one static
 * function that does the work and takes the file name for its error messages; the public forms
 * only choose which lines and which name to pass. The catalogue is just read, so hiding and
 * replacing formulas happens on the results in memory. A malformed user line ends the call with an
 * RlError, and the caller then gets no partial list. Nothing is kept between calls, so each call
 * reads the database and the lines again.
 */
#include "catalogue/CityBrowser.h"

#include "catalogue/FormulaCatalogue.h"
#include "catalogue/UserFormulaFile.h"
#include "common/Error.h"
#include "common/NumberText.h"

#include <QCollator>
#include <QSet>
#include <algorithm>

namespace
{

// A list that stays sorted by the locale's collation without regard to case and ignores
// entries equal to one it already holds.
class SortedNames
{
  public:
    explicit SortedNames(const QLocale &locale) : m_collator(locale)
    {
        // Without this, names that differ only in case would not compare equal, and the scan in
        // add() would stop before it reached the duplicate.
        m_collator.setCaseSensitivity(Qt::CaseInsensitive);
    }
    // Binary search finds the first entry not below the name, then the loop walks the run of
    // entries the collator calls equal; a name without a duplicate goes in at the end of that run,
    // which keeps the list sorted. The spelling added first stays, so a catalogue name wins over a
    // user's spelling that differs in case, because callers add the catalogue's names first.
    void add(const QString &name)
    {
        auto it = std::lower_bound(
            m_names.begin(), m_names.end(), name,
            [this](const QString &a, const QString &b) { return m_collator.compare(a, b) < 0; });
        // The collator's case-insensitive strength also equates full- and half-width forms
        // ("（" and "("); only names equal but for case are duplicates, because the lists' texts
        // are matched exactly afterwards.
        for (; it != m_names.end() && m_collator.compare(*it, name) == 0; ++it)
            if (it->compare(name, Qt::CaseInsensitive) == 0)
                return;
        m_names.insert(it, name);
    }
    QStringList names() const { return m_names; }

  private:
    QCollator m_collator;
    QStringList m_names;
};

RlError shortLine(const QString &fileName, int index, const QString &line)
{
    return RlError(
        QStringLiteral("%1第%2行格式有误（字段不足）：%3").arg(fileName).arg(index + 1).arg(line.trimmed()),
        index + 1);
}

// The fields of a line that adds to the lists (not a comment, blank or hidden-ids line), with
// at least two fields; an empty list for the other lines.
QStringList recordFields(const QStringList &lines, int i, const QString &fileName)
{
    if (ClassifyUserLine(lines[i]) != UserLineKind::Record)
        return {};
    QStringList f = SplitUserLine(lines[i]);
    // Callers read f[1] unchecked, so two fields are the minimum. It also keeps an empty list
    // unambiguous: it can only mean "skip this line".
    if (f.size() < 2)
        throw shortLine(fileName, i, lines[i]);
    return f;
}

// The fields of a user record of the province, with at least its city; empty for a comment,
// a blank line or another province's record.
QStringList provinceRecordFields(const QStringList &lines, int i, const QString &province,
                                 const QString &fileName)
{
    const QStringList f = recordFields(lines, i, fileName);
    // The province must match exactly, case included. The test comes before the three-field check,
    // so a record of another province with only two fields is passed over instead of ending the
    // call.
    if (f.isEmpty() || f[1] != province)
        return {};
    if (f.size() < 3)
        throw shortLine(fileName, i, lines[i]);
    return f;
}

// The parentheses matter: the text is appended after AND, which binds tighter than OR, so without
// them rows of other provinces or cities would match.
const QString kListed = QStringLiteral("(hide IS NULL OR hide = '')");

} // namespace

QString IntToChineseNum(int n)
{
    static const QString digits = QStringLiteral("一二三四五六七八九十");
    if (n < 1 || n > 99)
        return QString::number(n);
    if (n <= 10)
        return digits.at(n - 1);
    // 45 gives tens 4 and ones 5, hence "四", "十", "五". For 11 to 19 the leading "一" is dropped (14
    // is "十四"), and a zero in the ones place adds nothing (30 is "三十").
    const int tens = n / 10, ones = n % 10;
    QString s = tens == 1 ? QString() : QString(digits.at(tens - 1));
    s += digits.at(9);
    if (ones)
        s += digits.at(ones - 1);
    return s;
}

QString FormulaSelectorText(int n, const QString &title)
{
    return QStringLiteral("公式%1 %2").arg(IntToChineseNum(n), title);
}

static QStringList ListProvincesNamed(const FormulaCatalogue &db, const QStringList &userLines,
                                      const QString &fileName, const QLocale &locale)
{
    SortedNames list(locale);
    const SqlResult r = db.Query(QStringLiteral("SELECT DISTINCT province FROM storm WHERE ") + kListed);
    for (const QVariantList &row : r.rows)
        list.add(row.value(0).toString());
    // Every record line is checked here, whatever its province, so one line with a single field
    // makes the whole list fail.
    for (int i = 0; i < userLines.size(); ++i) {
        const QStringList f = recordFields(userLines, i, fileName);
        if (!f.isEmpty())
            list.add(f[1]);
    }
    return list.names();
}

static QStringList SelectProvinceNamed(const FormulaCatalogue &db, const QStringList &userLines,
                                       const QString &province, const QString &fileName,
                                       const QLocale &locale)
{
    SortedNames list(locale);
    const QStringList hidden = HiddenIds(userLines);
    const QSet<QString> hiddenSet(hidden.begin(), hidden.end());
    // Hiding works by formula id, so the id is selected with the city. A city with ids 5 and 9
    // comes back twice and stays while either is not hidden; SortedNames folds the repeats.
    const SqlResult r = db.Query(
        QStringLiteral("SELECT DISTINCT city, id FROM storm WHERE province = ? AND ") + kListed, {province});
    for (const QVariantList &row : r.rows)
        if (!hiddenSet.contains(row.value(1).toString()))
            list.add(row.value(0).toString());
    for (int i = 0; i < userLines.size(); ++i) {
        const QStringList f = provinceRecordFields(userLines, i, province, fileName);
        if (!f.isEmpty())
            list.add(f[2]);
    }
    return list.names();
}

// Members are copied one by one, so a member added to CitySelection must be added here too;
// nothing else would show that the copy lacks it. An entry without a record stays without one.
CitySelection CitySelection::clone() const
{
    CitySelection c;
    c.FormulaList.reserve(FormulaList.size());
    for (const FormulaEntry &e : FormulaList)
        c.FormulaList.push_back({e.id, e.record ? std::make_unique<TFormulaObject>(*e.record) : nullptr});
    c.selectorItems = selectorItems;
    c.notice = notice;
    c.isAuto = isAuto;
    c.calc_type = calc_type;
    c.autocityid = autocityid;
    c.repeatYears = repeatYears;
    c.showRepeatYearSelector = showRepeatYearSelector;
    return c;
}

static CitySelection SelectCityNamed(const FormulaCatalogue &db, const QStringList &userLines,
                                     const QString &province, const QString &city, const QString &fileName)
{
    CitySelection s;
    // This order sets the formula numbers and the selector positions, so changing it changes which
    // formula a given index means.
    const SqlResult r = db.Query(QStringLiteral("SELECT * FROM storm WHERE city = ? AND province = ? AND ") +
                                     kListed + QStringLiteral(" ORDER BY prior, id"),
                                 {city, province});
    // Positions are looked up by name because SELECT * leaves the column order to the table. An
    // absent column gives -1, and row.value(-1) is an invalid QVariant, which reads as empty text
    // or 0.
    const int cId = r.Column(QStringLiteral("id")), cType = r.Column(QStringLiteral("type")),
              cA1 = r.Column(QStringLiteral("a1")), cC = r.Column(QStringLiteral("c")),
              cA1c = r.Column(QStringLiteral("a1c")), cB = r.Column(QStringLiteral("b")),
              cN = r.Column(QStringLiteral("n")), cArea = r.Column(QStringLiteral("area")),
              cSource = r.Column(QStringLiteral("source")), cTitle = r.Column(QStringLiteral("title")),
              cCond = r.Column(QStringLiteral("condition"));
    for (const QVariantList &row : r.rows) {
        auto f = std::make_unique<TFormulaObject>();
        f->id = row.value(cId).toString();
        f->a1 = row.value(cA1).toString();
        f->c = row.value(cC).toString();
        f->a1c = row.value(cA1c).toString();
        f->b = row.value(cB).toString();
        f->n = row.value(cN).toString();
        f->Formula_Type = row.value(cType).toInt();
        f->A_Area = row.value(cArea).toString();
        f->A_source = row.value(cSource).toString();
        f->A_title = row.value(cTitle).toString();
        f->A_condition = row.value(cCond).toString();
        // Members of a braced list are initialised left to right, so the id is copied before the
        // record is moved away.
        s.FormulaList.push_back({f->id, std::move(f)});
    }

    // Reads e.record without a null check: every entry put into the list in this function has a
    // record.
    auto removeId = [&s](const QString &id) {
        std::erase_if(s.FormulaList, [&id](const FormulaEntry &e) { return e.record->id == id; });
    };
    for (int i = 0; i < userLines.size(); ++i) {
        const QStringList f = provinceRecordFields(userLines, i, province, fileName);
        if (f.isEmpty() || f[2] != city)
            continue;
        // Checked only after the city matched, so an incomplete record of another city in the
        // province does not stop this one from being shown.
        if (f.size() < 9)
            throw shortLine(fileName, i, userLines[i]);
        bool ok = false;
        // Base 10 is given explicitly, so a type written as "0x11" is refused instead of being
        // read as hexadecimal.
        const int type = f[3].toInt(&ok, 10);
        if (!ok)
            throw RlError(QStringLiteral("%1第%2行的公式类型“%3”不是整数").arg(fileName).arg(i + 1).arg(f[3]),
                          i + 1, 3);
        auto rec = std::make_unique<TFormulaObject>();
        rec->id = f[0];
        rec->Formula_Type = type;
        rec->a1 = f[4];
        rec->c = f[5];
        rec->a1c = f[6];
        rec->b = f[7];
        rec->n = f[8];
        rec->A_title = QStringLiteral("自定义");
        rec->A_source = RecordSource(userLines, i);
        rec->userRecord = true;
        // A user line replaces whatever has the same id, be it a catalogue row or an earlier user
        // line, and takes its place at the end. With catalogue ids 12 and 15, a user line with id
        // 12 leaves 15, 12. Without the removal both versions would be listed.
        removeId(rec->id);
        s.FormulaList.push_back({rec->id, std::move(rec)});
    }
    // Runs after the merge so that hidden ids also take out the user's own records, and before the
    // texts are built so that the numbering has no gaps.
    for (const QString &id : HiddenIds(userLines))
        removeId(id);

    for (size_t i = 0; i < s.FormulaList.size(); ++i)
        s.selectorItems << FormulaSelectorText(int(i) + 1, s.FormulaList[i].record->A_title);
    s.notice = QStringLiteral("共包括%1个公式").arg(s.FormulaList.size());

    const SqlResult a =
        db.Query(QStringLiteral("SELECT * FROM autocity WHERE city = ? AND province = ?"), {city, province});
    if (a.HasRows()) {
        s.isAuto = true;
        s.notice += QStringLiteral(" [按P-t自动计算]");
        // Appended after the formula texts, so indexes into FormulaList and selectorItems still
        // agree for every formula.
        s.selectorItems << QStringLiteral("临时");
        s.calc_type = a.Value(0, QStringLiteral("calc_type")).toInt();
        s.autocityid = a.Value(0, QStringLiteral("autocityid")).toInt();
    }
    // Only reachable with an autocity row, since calc_type stays 0 otherwise.
    if (s.calc_type == 4) {
        s.showRepeatYearSelector = true;
        for (const FormulaEntry &e : s.FormulaList) {
            double p = 0;
            // A condition such as "P=10" loses its first two characters and gives "10". Conditions
            // without a number add nothing, so repeatYears can be shorter than FormulaList and its
            // indexes need not match.
            if (ParseNumber(e.record->A_condition.mid(2), &p))
                s.repeatYears << FormatGeneral(p);
        }
    }
    return s;
}

QStringList ListProvinces(const FormulaCatalogue &db, const QStringList &userLines, const QLocale &locale)
{
    return ListProvincesNamed(db, userLines, UserFormulaFile::FileName(), locale);
}

QStringList ListProvincesInFile(const FormulaCatalogue &db, const UserFormulaFile &userFile,
                                const QLocale &locale)
{
    return ListProvincesNamed(db, userFile.Lines(), userFile.ShownName(), locale);
}

QStringList SelectProvince(const FormulaCatalogue &db, const QStringList &userLines, const QString &province,
                           const QLocale &locale)
{
    return SelectProvinceNamed(db, userLines, province, UserFormulaFile::FileName(), locale);
}

QStringList SelectProvinceInFile(const FormulaCatalogue &db, const UserFormulaFile &userFile,
                                 const QString &province, const QLocale &locale)
{
    return SelectProvinceNamed(db, userFile.Lines(), province, userFile.ShownName(), locale);
}

CitySelection SelectCity(const FormulaCatalogue &db, const QStringList &userLines, const QString &province,
                         const QString &city)
{
    return SelectCityNamed(db, userLines, province, city, UserFormulaFile::FileName());
}

CitySelection SelectCityInFile(const FormulaCatalogue &db, const UserFormulaFile &userFile,
                               const QString &province, const QString &city)
{
    return SelectCityNamed(db, userFile.Lines(), province, city, userFile.ShownName());
}

OpenFormulaDBResult OpenFormulaDB(FormulaCatalogue &db, UserFormulaFile &userFile,
                                  const QString &dbTempFileName, const QLocale &locale)
{
    OpenFormulaDBResult r;
    r.open = db.Open(dbTempFileName);
    if (!r.open.ok())
        return r;
    // Must come before the province list, which is built from the file's lines in memory. It is
    // not reached when the catalogue failed to open, so the lines then stay as they were.
    userFile.Load();
    r.provinces = ListProvincesInFile(db, userFile, locale);
    return r;
}
