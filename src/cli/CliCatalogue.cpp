/*
 * Opens a temporary copy of the formula catalogue together with the user's formula file, and
 * resolves the names and numbers typed on the command line against them. Open() yields an object
 * only when both are loaded; otherwise it prints the reason and sets the exit code. The Require
 * methods then match a typed name against lists that are read on first use and kept, and throw
 * RlError with suggestions when nothing fits. CliCalcTarget::read() checks the options alone,
 * while requireFormula() needs the selected city's formula count and so comes after the city is
 * resolved.
 */
#include "CliCatalogue.h"

#include "CliArgs.h"
#include "CliCommand.h"
#include "CliHelp.h"
#include "ExitCodes.h"
#include "catalogue/CityBrowser.h"
#include "common/Error.h"
#include "common/FileChecks.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <vector>

// The database is closed before its file is deleted, because some platforms refuse to delete an
// open file. The members are destroyed only after this body, too late to do the closing. It also
// runs when Open() gives up early, possibly with m_tempPath still empty.
CliCatalogue::~CliCatalogue()
{
    db.Close();
    DeleteCatalogueTempFile(m_tempPath);
}

QStringList CliCatalogue::OptionNames()
{
    return {QStringLiteral("user-file"), QStringLiteral("catalogue")};
}

QString CliCatalogue::OptionsHelp()
{
    return HelpOptionLines({
        {QStringLiteral("--user-file 路径"),
         QStringLiteral("自定义公式文件（默认：程序旁的%1；安装版在 ~/.local/share/aqualune/RainLedger 中）")
             .arg(UserFormulaFile::FileName())},
        {QStringLiteral("--catalogue 文件"),
         QStringLiteral("用这个文件（以本程序构建时的原始密钥或密码加密的数据库）代替内置数据库")},
    });
}

std::unique_ptr<CliCatalogue> CliCatalogue::Open(const CliArgs &args, int &exitCode)
{
    // The constructor is private, so std::make_unique cannot be used. Owning the object from here
    // on means that each early return below also closes the database and removes the temporary
    // copy.
    std::unique_ptr<CliCatalogue> c(
        new CliCatalogue(args.value(QStringLiteral("user-file"), UserFormulaFile::DefaultPath())));
    try {
        if (args.has(QStringLiteral("catalogue"))) {
            const QString file = args.value(QStringLiteral("catalogue"));
            // Checked before copying, so that a missing path and something that is not a regular
            // file get their own messages.
            if (!QFileInfo(file).isFile()) {
                const QString kind = SpecialFileKind(file);
                cliErr(kind.isEmpty()
                           ? QStringLiteral("出错：找不到数据库文件%1").arg(QDir::toNativeSeparators(file))
                           : QStringLiteral("出错：“%1”是%2，不是数据库文件")
                                 .arg(QDir::toNativeSeparators(file), kind));
                exitCode = CliExit::CatalogueUnreadable;
                return nullptr;
            }
            c->m_tempPath = CopyCatalogueToTemp(file);
        } else {
            c->m_tempPath = ExtractCatalogueResource();
        }
    } catch (const RlError &e) {
        cliErr(QStringLiteral("出错：") + e.message());
        exitCode = CliExit::CatalogueUnreadable;
        return nullptr;
    }
    const CatalogueOpenResult r = c->db.Open(c->m_tempPath);
    switch (r.status) {
    case CatalogueOpenStatus::Ok:
        break;
    case CatalogueOpenStatus::FileMissing:
        cliErr(r.message);
        exitCode = CliExit::CatalogueUnreadable;
        return nullptr;
    case CatalogueOpenStatus::OpenFailed:
        cliErr(QStringLiteral("出错：") + r.message);
        exitCode = CliExit::CatalogueUnreadable;
        return nullptr;
    case CatalogueOpenStatus::VersionMismatch:
        // The window ends silently here; a command line says why it stopped.
        cliErr(QStringLiteral("数据库版本“%1”与程序版本“%2”不符")
                   .arg(r.foundVersion, QLatin1String(ProgramVersion)));
        exitCode = CliExit::CatalogueVersion;
        return nullptr;
    }
    // The user file is read last, so when both it and the catalogue are bad, the catalogue's
    // failure decides the exit code.
    try {
        c->userFile.Load();
    } catch (const RlError &e) {
        cliErr(QStringLiteral("出错：") + e.message());
        exitCode = CliExit::UserFileUnreadable;
        return nullptr;
    }
    return c;
}

const QStringList &CliCatalogue::provinces() const
{
    if (!m_provinces)
        m_provinces = ListProvincesInFile(db, userFile);
    return *m_provinces;
}

const QStringList &CliCatalogue::cities(const QString &province) const
{
    // Keyed by the province exactly as passed; RequireCity() passes the listed spelling, so
    // variants in brackets or blanks share one entry. The returned reference points into the hash,
    // so use it before asking for another province, whose insertion may move the entries.
    auto it = m_cities.constFind(province);
    if (it == m_cities.constEnd())
        it = m_cities.insert(province, SelectProvinceInFile(db, userFile, province));
    return *it;
}

const QStringList &CliCatalogue::pipes() const
{
    if (!m_pipes)
        m_pipes = db.LoadPipeList();
    return *m_pipes;
}

namespace
{
// A name as typed and as listed compare without regard to half- or full-width brackets and
// blanks: "北京(I区)" is "北京（I区）".
QString NameKey(const QString &name)
{
    QString key;
    key.reserve(name.size());
    for (const QChar c : name) {
        switch (c.unicode()) {
        case u'（':
            key += QLatin1Char('(');
            break;
        case u'）':
            key += QLatin1Char(')');
            break;
        // Both kinds of full-width square bracket become "[", so they equal each other but not
        // round brackets.
        case u'【':
        case u'［':
            key += QLatin1Char('[');
            break;
        case u'】':
        case u'］':
            key += QLatin1Char(']');
            break;
        default:
            // isSpace() also covers the full-width blank U+3000. Letter case is kept, so names
            // differing in case stay different.
            if (!c.isSpace())
                key += c;
        }
    }
    return key;
}

// Levenshtein distance: the fewest insertions, deletions and replacements that turn a into b. One
// row is enough, as row[j] holds the distance from the part of a read so far to the first j
// characters of b. For "ab" and "b" the row goes from 0 1 to 1 1 to 2 1, so the result is 1.
int EditDistance(const QString &a, const QString &b)
{
    std::vector<int> row(size_t(b.size()) + 1);
    for (size_t j = 0; j < row.size(); ++j)
        row[j] = int(j);
    for (qsizetype i = 1; i <= a.size(); ++i) {
        int diagonal = row[0];
        row[0] = int(i);
        for (qsizetype j = 1; j <= b.size(); ++j) {
            // Saved before the cell is overwritten, because the next column needs this old value
            // as its diagonal.
            const int above = row[size_t(j)];
            row[size_t(j)] =
                std::min({above + 1, row[size_t(j - 1)] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row.back();
}

// The listed name meant by `name`: itself, or the one listed name equal to it but for brackets
// and blanks. Otherwise throws `missing`, followed by the nearest listed names (those holding
// or held in the name first, then by edit distance; at most five).
QString ListedName(const QStringList &listed, const QString &name, const QString &missing)
{
    // An exact match goes first, so a name typed just as listed is never swapped for another one
    // with the same key.
    if (listed.contains(name))
        return name;
    const QString key = NameKey(name);
    for (const QString &candidate : listed)
        if (NameKey(candidate) == key)
            return candidate;
    std::vector<std::pair<int, QString>> ranked;
    for (const QString &candidate : listed) {
        const QString k = NameKey(candidate);
        // Every string contains the empty one, so without the isEmpty() test a name made of blanks
        // would count as related to the whole list.
        const bool related = !key.isEmpty() && (k.contains(key) || key.contains(k));
        const int distance = EditDistance(key, k);
        // Unrelated names may differ by a third of the key's length, but at least by 1: a key of 2
        // characters allows 1 edit, one of 7 allows 2. The offset of -1000 sorts related names
        // first: "北京" against "北京(I区)" is 4 edits, over the limit, yet ranks at -996.
        if (related || distance <= std::max<int>(1, int(key.size()) / 3))
            ranked.emplace_back(related ? -1000 + distance : distance, candidate);
    }
    // A stable sort keeps names of equal rank in the order of the list.
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    QStringList nearest;
    for (size_t i = 0; i < ranked.size() && i < 5; ++i)
        nearest << ranked[i].second;
    if (nearest.isEmpty())
        throw RlError(missing);
    throw RlError(missing + QStringLiteral("，相近的有：") + nearest.join(QStringLiteral("、")));
}
} // namespace

// The caller's string is rewritten to the listed spelling, so later exact lookups with it succeed.
// When this throws, it keeps the text as typed.
void CliCatalogue::RequireProvince(QString &province) const
{
    province = ListedName(provinces(), province, QStringLiteral("没有省/直辖市“%1”").arg(province));
}

void CliCatalogue::RequireCity(QString &province, QString &city) const
{
    // The province goes first because cities() needs its listed spelling. If the city then fails,
    // province has already been rewritten.
    RequireProvince(province);
    city = ListedName(cities(province), city, QStringLiteral("%1没有市/地“%2”").arg(province, city));
}

QString CliCatalogue::Material(const QString &name, int position) const
{
    const QStringList &pipes = this->pipes();
    // A name takes precedence over the position and must match exactly; the tolerance for brackets
    // and blanks does not apply here.
    if (!name.isEmpty()) {
        if (!pipes.contains(name))
            throw RlError(QStringLiteral("没有管道材质“%1”").arg(name));
        return name;
    }
    // Refuses 0 as well, the value CliCalcTarget keeps when no index was given, and any position
    // at all when the list is empty.
    if (position < 1 || position > pipes.size())
        throw RlError(QStringLiteral("管道材质序号%1超出范围（1～%2）").arg(position).arg(pipes.size()));
    return pipes.at(position - 1);
}

QStringList CliCalcTarget::OptionNames()
{
    return {QStringLiteral("province"), QStringLiteral("city"), QStringLiteral("formula"),
            QStringLiteral("material"), QStringLiteral("material-index")};
}

bool CliCalcTarget::read(const CliArgs &args, QString &usageError, bool needPlace)
{
    const bool placeLeftOut = !args.has(QStringLiteral("province")) && !args.has(QStringLiteral("city"));
    // Giving just one of the two is refused in either mode; needPlace false merely allows leaving
    // out both.
    if ((!args.has(QStringLiteral("province")) || !args.has(QStringLiteral("city"))) &&
        (needPlace || !placeLeftOut)) {
        usageError = QStringLiteral("需要 --province 和 --city");
        return false;
    }
    if (args.has(QStringLiteral("material")) && args.has(QStringLiteral("material-index"))) {
        usageError = QStringLiteral("--material 与 --material-index 只能给出一个");
        return false;
    }
    // The fallbacks are 1, the first formula, and 0, which marks the index as not given.
    if (!args.integer(QStringLiteral("formula"), &formulaNo, true, 1) ||
        !args.integer(QStringLiteral("material-index"), &materialIndex, true, 0)) {
        usageError = args.valueError();
        return false;
    }
    if (formulaNo < 1) {
        usageError = QStringLiteral("--formula 应为从1开始的序号");
        return false;
    }
    // Tested only when the option is present, since 0 is legitimate as the mark for an absent one.
    if (args.has(QStringLiteral("material-index")) && materialIndex < 1) {
        usageError = QStringLiteral("--material-index 应为从1开始的序号");
        return false;
    }
    province = args.value(QStringLiteral("province"));
    city = args.value(QStringLiteral("city"));
    material = args.value(QStringLiteral("material"));
    return true;
}

void CliCalcTarget::requireFormula(const CitySelection &selection, int formulaCount) const
{
    // read() could check only the lower bound, as the upper one depends on the city. An automatic
    // selection skips the check, so formulaNo is not compared there.
    if (!selection.isAuto && formulaNo > formulaCount)
        throw RlError(
            QStringLiteral("%1只有%2个公式，没有第%3个").arg(city).arg(formulaCount).arg(formulaNo));
}
