/*
 * Copies the encrypted catalogue to a temporary file, opens it through SQLCipher and turns its
 * rows into Qt values and small structs. The usual path is ExtractCatalogueResource, Open, the
 * table readers, then Close before DeleteCatalogueTempFile. All SQL text goes through Query, which
 * reads a whole result before returning and reports failure as RlError; Open catches that error
 * and returns a status instead. The connection and the pipe cache end together, because Close
 * resets both.
 */
#include "catalogue/FormulaCatalogue.h"

#include "BuildSettings.h"
#include "CatalogueKey.h"
#include "common/Error.h"
#include "common/FileChecks.h"
#include "common/NumberText.h"
#include "common/TempFiles.h"

#include <sqlcipher/sqlite3.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

// The resource lives in rainledger_core's own resource object; naming its initialiser keeps the
// linker from dropping it from a static link.
static void initCatalogueResource()
{
    // The macro declares an external function, so it has to stand in a function outside any
    // namespace.
    Q_INIT_RESOURCE(rainledger_catalogue_resource);
}

QString ExtractCatalogueResource()
{
    initCatalogueResource();
    // Checked here so that a missing resource gets its own message instead of the general read
    // error from CopyCatalogueToTemp.
    if (!QFile::exists(QStringLiteral(":/STORM")))
        throw RlError(QStringLiteral("无法读取程序内置的暴雨强度公式数据库"));
    return CopyCatalogueToTemp(QStringLiteral(":/STORM"));
}

QString CopyCatalogueToTemp(const QString &sourcePath)
{
    QByteArray bytes;
    // A leading colon marks a Qt resource path. It is read directly, without the size limit that
    // applies to files on disk.
    if (sourcePath.startsWith(QLatin1Char(':'))) {
        QFile src(sourcePath);
        if (!src.open(QIODevice::ReadOnly))
            throw RlError(QStringLiteral("无法读取数据库文件%1：%2")
                              .arg(QDir::toNativeSeparators(sourcePath), src.errorString()));
        bytes = src.readAll();
    } else {
        // A file the user names: only a regular file of a catalogue's size is copied.
        bytes = ReadInputFile(sourcePath, MaxCatalogueFileBytes);
    }
    // Named after this process, so a later start removes it should this process be killed.
    QTemporaryFile tmp(TempFileTemplate());
    // The file must outlive this local object, so from here on removal is up to the failure branch
    // below or DeleteCatalogueTempFile.
    tmp.setAutoRemove(false);
    if (!tmp.open())
        throw RlError(QStringLiteral("无法创建临时文件：%1").arg(tmp.errorString()));
    // The real unique name exists only once open() has succeeded; before that there is just the
    // template.
    const QString path = tmp.fileName();
    RegisterTempPath(path);
    // Writes are buffered, so write() can accept every byte and a full disk shows up only at
    // flush().
    if (tmp.write(bytes) != bytes.size() || !tmp.flush()) {
        // The error text is taken first because closing may clear it, and the file is closed
        // before removal because Windows does not normally delete an open file.
        const QString why = WriteErrorText(tmp);
        tmp.close();
        QFile::remove(path);
        UnregisterTempPath(path);
        throw RlError(QStringLiteral("无法写入临时文件%1：%2").arg(QDir::toNativeSeparators(path), why));
    }
    tmp.close();
    return path;
}

bool DeleteCatalogueTempFile(const QString &path)
{
    // An empty path means that no copy was made, and a file already gone also counts as success,
    // so calling this twice does no harm.
    if (path.isEmpty())
        return true;
    UnregisterTempPath(path);
    if (!QFileInfo::exists(path))
        return true;
    return QFile::remove(path);
}

int SqlResult::Column(const QString &name) const
{
    // The first match wins when a result has several columns whose names differ only in case.
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant SqlResult::Value(int row, const QString &column) const
{
    // An absent column, a row out of range and a stored NULL all give an invalid QVariant, so
    // callers cannot tell them apart.
    const int c = Column(column);
    if (c < 0 || row < 0 || row >= int(rows.size()))
        return {};
    return rows[size_t(row)].value(c);
}

QString SqlResult::Text(int row, const QString &column) const
{
    const QVariant v = Value(row, column);
    return v.isValid() ? v.toString() : QString();
}

FormulaCatalogue::~FormulaCatalogue()
{
    Close();
}

void FormulaCatalogue::Close()
{
    // Cached rows belong to the file that was open; keeping them would answer for the next
    // catalogue with the old one's pipes.
    m_pipeCache.clear();
    if (m_db) {
        // Resetting the pointer makes a second Close harmless, such as the destructor's after an
        // explicit one.
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

CatalogueOpenResult FormulaCatalogue::Open(const QString &path)
{
    // The built-in catalogue carries the raw key derived at build time, which opens without key
    // stretching. A catalogue encrypted with the password (made with the sqlcipher tool) still
    // opens, at the cost of the stretching.
    CatalogueOpenResult r = Open(path, QByteArrayLiteral(RAINLEDGER_CATALOGUE_RAW_KEY));
    // Only OpenFailed is worth a second key. FileMissing does not depend on the key, and
    // VersionMismatch means that the options table could already be read.
    if (r.status != CatalogueOpenStatus::OpenFailed)
        return r;
    // The next attempt overwrites r, so the first message is kept for the combined text.
    const QString rawKeyFailure = r.message;
    r = Open(path, QByteArrayLiteral(RAINLEDGER_CATALOGUE_KEY));
    if (r.status == CatalogueOpenStatus::OpenFailed)
        r.message = QStringLiteral("数据库文件用程序的原始密钥打不开（%1），用程序的密码也打不开（%2）")
                        .arg(rawKeyFailure, r.message);
    return r;
}

CatalogueOpenResult FormulaCatalogue::Open(const QString &path, const QByteArray &key)
{
    // State of an earlier file is dropped before any check, so a failed open never shows the old
    // counts. The new path is kept even then.
    Close();
    m_path = path;
    m_formulaCount.clear();
    m_dataUpdateDate.clear();
    CatalogueOpenResult r;
    // This test must precede the open call: SQLITE_OPEN_CREATE would otherwise make an empty
    // database at a missing path.
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        r.status = CatalogueOpenStatus::FileMissing;
        r.message = QStringLiteral("程序文件损坏，请重新下载新程序文件！");
        return r;
    }
    // Callers pass a QString built from sqlite3_errmsg, so the text is already copied when Close
    // releases the connection that owns it.
    auto fail = [&](const QString &message) {
        Close();
        r.status = CatalogueOpenStatus::OpenFailed;
        r.message = message;
        return r;
    };
    const QByteArray file = QFile::encodeName(path);
    const int rc =
        sqlite3_open_v2(file.constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // SQLite normally hands back a connection even when opening fails, to carry the message, and
    // it must still be closed. It is null only when memory ran out.
    if (rc != SQLITE_OK)
        return fail(m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("out of memory"));
    try {
        // The key has to be set before the first access to the database. Success here does not
        // prove that the key is right.
        if (sqlite3_key(m_db, key.constData(), int(key.size())) != SQLITE_OK)
            return fail(QString::fromUtf8(sqlite3_errmsg(m_db)));
        Query(QStringLiteral("PRAGMA cache_size = 100000"));
        Query(QStringLiteral("PRAGMA temp_store = MEMORY"));
        // With exclusive locking, the lock taken by the first read is held until the connection
        // closes instead of being released after each statement.
        Query(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE"));
        Query(QStringLiteral("PRAGMA encoding = 'UTF-8'"));
        // The first read decrypts page 1: a wrong key or a damaged file fails here.
        const SqlResult opt = Query(QStringLiteral("SELECT * FROM options"));
        const int col = opt.Column(QStringLiteral("value"));
        r.foundVersion = opt.HasRows() && col >= 0 ? opt.rows[0].value(col).toString() : QString();
        // An empty table or an absent value column leaves foundVersion empty, which cannot equal
        // "2.03", so both end as a mismatch.
        if (!opt.HasRows() || r.foundVersion != QLatin1String(ProgramVersion)) {
            Close();
            r.status = CatalogueOpenStatus::VersionMismatch;
            return r;
        }
        // col is valid here, since a missing column has already returned as a mismatch. A table
        // with one row leaves the date empty.
        m_dataUpdateDate = opt.rows.size() > 1 ? opt.rows[1].value(col).toString() : QString();
        const SqlResult count = Query(QStringLiteral("SELECT count(*) FROM storm"));
        m_formulaCount = count.HasRows() ? count.rows[0].value(0).toString() : QStringLiteral("0");
    } catch (const RlError &e) {
        return fail(e.message());
    }
    return r;
}

SqlResult FormulaCatalogue::Query(const QString &sql, const QVariantList &params) const
{
    if (!m_db)
        throw RlError(QStringLiteral("暴雨强度公式数据库未打开"));
    sqlite3_stmt *st = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &st, nullptr) != SQLITE_OK) {
        const QString msg = QString::fromUtf8(sqlite3_errmsg(m_db));
        // After a failed prepare st is null, which sqlite3_finalize accepts.
        sqlite3_finalize(st);
        throw RlError(msg);
    }
    // Finalizes the statement on every way out, including the throws below; an open statement
    // would keep the connection alive after Close.
    struct Finalize {
        sqlite3_stmt *s;
        ~Finalize() { sqlite3_finalize(s); }
    } guard{st};
    // Only a surplus is refused. With too few values, the remaining placeholders stay unbound and
    // SQLite reads them as NULL.
    if (params.size() > sqlite3_bind_parameter_count(st))
        throw RlError(QStringLiteral("too many parameters for: %1").arg(sql));
    for (int i = 0; i < params.size(); ++i) {
        const QVariant &v = params[i];
        // SQLite numbers parameters from 1, the list from 0.
        const int p = i + 1;
        int rc = SQLITE_OK;
        if (!v.isValid() || v.isNull()) {
            rc = sqlite3_bind_null(st, p);
        } else {
            switch (v.typeId()) {
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::Long:
            case QMetaType::LongLong:
            case QMetaType::Short:
            case QMetaType::Bool:
                rc = sqlite3_bind_int64(st, p, v.toLongLong());
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                rc = sqlite3_bind_double(st, p, v.toDouble());
                break;
            case QMetaType::QByteArray: {
                const QByteArray b = v.toByteArray();
                // SQLITE_TRANSIENT makes SQLite copy the bytes at once; b is gone before the
                // statement is stepped.
                rc = sqlite3_bind_blob(st, p, b.constData(), int(b.size()), SQLITE_TRANSIENT);
                break;
            }
            // Anything not listed above is bound as its UTF-8 text, unsigned 64-bit integers
            // included.
            default: {
                const QByteArray u = v.toString().toUtf8();
                rc = sqlite3_bind_text(st, p, u.constData(), int(u.size()), SQLITE_TRANSIENT);
                break;
            }
            }
        }
        if (rc != SQLITE_OK)
            throw RlError(QString::fromUtf8(sqlite3_errmsg(m_db)));
    }
    SqlResult result;
    const int ncol = sqlite3_column_count(st);
    for (int c = 0; c < ncol; ++c)
        result.columns << QString::fromUtf8(sqlite3_column_name(st, c));
    for (;;) {
        const int rc = sqlite3_step(st);
        if (rc == SQLITE_DONE)
            break;
        // Any other code, a busy database for instance, throws, and the rows read so far are
        // discarded.
        if (rc != SQLITE_ROW)
            throw RlError(QString::fromUtf8(sqlite3_errmsg(m_db)));
        QVariantList row;
        row.reserve(ncol);
        for (int c = 0; c < ncol; ++c) {
            // SQLite types belong to the single value and not to the column, so each cell is asked
            // for its own.
            switch (sqlite3_column_type(st, c)) {
            case SQLITE_NULL:
                row << QVariant();
                break;
            case SQLITE_INTEGER:
                row << QVariant(qlonglong(sqlite3_column_int64(st, c)));
                break;
            case SQLITE_FLOAT:
                row << QVariant(sqlite3_column_double(st, c));
                break;
            case SQLITE_BLOB:
                row << QVariant(QByteArray(static_cast<const char *>(sqlite3_column_blob(st, c)),
                                           sqlite3_column_bytes(st, c)));
                break;
            default:
                row << QVariant(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, c)),
                                                  sqlite3_column_bytes(st, c)));
                break;
            }
        }
        result.rows.push_back(std::move(row));
    }
    return result;
}

static PipeRow pipeFrom(const SqlResult &r, int i)
{
    PipeRow p;
    p.PipeName = r.Text(i, QStringLiteral("PipeName"));
    p.PipeType = r.Text(i, QStringLiteral("PipeType"));
    p.Diamter = r.Text(i, QStringLiteral("Diamter"));
    p.InnerDiamter = r.Text(i, QStringLiteral("InnerDiamter"));
    p.Prefix = r.Text(i, QStringLiteral("Prefix"));
    p.CrudeRadio = r.Value(i, QStringLiteral("CrudeRadio")).toDouble();
    const QStringList nominals = p.Diamter.split(QLatin1Char('|'));
    const QStringList inners = p.InnerDiamter.split(QLatin1Char('|'));
    for (qsizetype k = 0; k < nominals.size(); ++k) {
        double nominal = 0, inner = 0;
        // The bound on inners is tested before inners[k] is read. Diamter "200|300|400" with
        // InnerDiamter "190|285" gives (200, 190) and (300, 285), then stops at k = 2.
        if (!ParseNumber(nominals[k], &nominal) || k >= inners.size() || !ParseNumber(inners[k], &inner))
            break;
        p.sizes.emplace_back(nominal, inner);
    }
    return p;
}

QStringList FormulaCatalogue::LoadPipeList() const
{
    QStringList names;
    for (const PipeRow &p : Pipes())
        names << p.PipeName;
    return names;
}

std::vector<PipeRow> FormulaCatalogue::Pipes() const
{
    const SqlResult r = Query(QStringLiteral("SELECT * FROM pipe ORDER BY rowid"));
    std::vector<PipeRow> out;
    for (int i = 0; i < int(r.rows.size()); ++i)
        out.push_back(pipeFrom(r, i));
    return out;
}

std::optional<PipeRow> FormulaCatalogue::Pipe(const QString &pipeName) const
{
    const auto cached = m_pipeCache.constFind(pipeName);
    if (cached != m_pipeCache.constEnd())
        return cached.value();
    const SqlResult r =
        Query(QStringLiteral("SELECT * FROM pipe WHERE PipeName = ? ORDER BY rowid LIMIT 1"), {pipeName});
    std::optional<PipeRow> row;
    if (r.HasRows())
        row = pipeFrom(r, 0);
    // A name without a row is stored as an empty optional, so repeated misses cost no query
    // either. When Query throws, nothing is cached.
    m_pipeCache.insert(pipeName, row);
    return row;
}

std::vector<RiserRow> FormulaCatalogue::Risers(const QString &pipeType) const
{
    // The second sort key, rowid, fixes the order of rows with equal flow.
    const SqlResult r =
        Query(QStringLiteral("SELECT * FROM Table_G WHERE pipename = ? ORDER BY flow, rowid"), {pipeType});
    std::vector<RiserRow> out;
    for (int i = 0; i < int(r.rows.size()); ++i) {
        RiserRow g;
        g.pipename = r.Text(i, QStringLiteral("pipename"));
        g.flow = r.Value(i, QStringLiteral("flow")).toDouble();
        g.diameter = r.Text(i, QStringLiteral("diameter"));
        g.pre = r.Text(i, QStringLiteral("pre"));
        out.push_back(g);
    }
    return out;
}
