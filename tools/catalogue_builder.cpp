// Build-time tool: makes the encrypted catalogue database from its source tables, and the
// header that gives the program the catalogue's raw key.
//   rainledger_catalogue_builder TABLE_DIR OUTPUT_FILE [--key PASSWORD]
//   rainledger_catalogue_builder --key-header HEADER_FILE
// TABLE_DIR holds UTF-8 tab-separated tables with one header line (storm.tsv, autocity.tsv,
// substorm.tsv, pipe.tsv, table_g.tsv, options.tsv, raintype.tsv); a table without its file is created empty,
// so test fixtures need only the tables they use. Columns of a file that the schema does not
// know (provenance notes) are left out; a schema column missing from a file is an error.
//
// The database is encrypted with a raw 256-bit key derived here from the build's catalogue key
// (Argon2id), so the program opens it without SQLCipher's own key stretching: the key is compiled
// into the program anyway, and stretching it again at every start would protect nothing. The
// same derivation writes the raw key into the header for the program. --key PASSWORD encrypts
// with a password instead, as the sqlcipher tool does (test fixtures).
#include "BuildSettings.h"

#include <sodium.h>
#include <sqlcipher/sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>
#include <QTemporaryFile>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

// Turns tab-separated tables into an encrypted SQLite database, or writes the matching raw key as
// a C++ header. The list in schema() drives the work: build() opens and keys a temporary database,
// hands each Table to loadTable inside one transaction, and moves the finished file into place.
// Both modes of main take the built-in key from derivedRawKey, so the header fits a catalogue
// built without a password. Failures travel as BuildError up to main, with cleanup on the way.
enum class ColType { Integer, Real, Text };

struct Column {
    const char *name;
    ColType type;
};

struct Table {
    const char *name;
    const char *file;
    std::vector<Column> columns;
    const char *primaryKey;            // or nullptr
    std::vector<const char *> indexes; // extra statements
};

const std::vector<Table> &schema()
{
    static const std::vector<Table> tables = {
        {"storm",
         "storm.tsv",
         {{"id", ColType::Integer},
          {"province", ColType::Text},
          {"city", ColType::Text},
          {"hide", ColType::Text},
          {"prior", ColType::Integer},
          {"type", ColType::Integer},
          {"a1", ColType::Text},
          {"c", ColType::Text},
          {"a1c", ColType::Text},
          {"b", ColType::Text},
          {"n", ColType::Text},
          {"area", ColType::Text},
          {"source", ColType::Text},
          {"title", ColType::Text},
          {"condition", ColType::Text}},
         "id",
         {"CREATE INDEX storm_province ON storm(province)",
          "CREATE INDEX storm_city ON storm(province, city, prior)"}},
        {"autocity",
         "autocity.tsv",
         {{"province", ColType::Text},
          {"city", ColType::Text},
          {"calc_type", ColType::Integer},
          {"autocityid", ColType::Integer}},
         nullptr,
         {"CREATE INDEX autocity_city ON autocity(province, city)"}},
        {"substorm",
         "substorm.tsv",
         {{"autocityid", ColType::Integer},
          {"repeatyear", ColType::Integer},
          {"stormtime", ColType::Integer},
          {"type", ColType::Integer},
          {"storm", ColType::Real}},
         nullptr,
         {"CREATE INDEX substorm_key ON substorm(autocityid, repeatyear, stormtime)"}},
        {"pipe",
         "pipe.tsv",
         {{"PipeName", ColType::Text},
          {"PipeType", ColType::Text},
          {"Diamter", ColType::Text},
          {"InnerDiamter", ColType::Text},
          {"Prefix", ColType::Text},
          {"CrudeRadio", ColType::Real}},
         nullptr,
         {"CREATE INDEX pipe_name ON pipe(PipeName)"}},
        {"Table_G",
         "table_g.tsv",
         {{"pipename", ColType::Text},
          {"flow", ColType::Real},
          {"diameter", ColType::Text},
          {"pre", ColType::Text}},
         nullptr,
         {"CREATE INDEX table_g_class ON Table_G(pipename, flow)"}},
        {"options", "options.tsv", {{"value", ColType::Text}}, nullptr, {}},
        // The design storm's peak coefficient r a city publishes with a formula, by formula id.
        {"raintype",
         "raintype.tsv",
         {{"formula_id", ColType::Integer},
          {"province", ColType::Text},
          {"city", ColType::Text},
          {"r", ColType::Real},
          {"durations", ColType::Text},
          {"source", ColType::Text}},
         nullptr,
         {"CREATE INDEX raintype_formula ON raintype(formula_id)"}},
    };
    return tables;
}

// The one exception type main catches: its text goes to standard error and the exit code is 1.
struct BuildError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// SQLCipher's raw-key form, x'<64 hex digits>', of the key derived from the build's password.
// The salt is fixed so that every build with the same password gives the same key.
QByteArray derivedRawKey(const QByteArray &password)
{
    // sodium_init returns 1 when the library is already initialised, so only a negative result is
    // a failure.
    if (sodium_init() < 0)
        throw BuildError("libsodium cannot start");
    static const char saltText[] = "RainLedger built-in catalogue";
    unsigned char salt[crypto_pwhash_SALTBYTES];
    // Hashing shrinks the text to exactly the salt length Argon2id requires. The "- 1" leaves the
    // terminating zero out of the hash.
    crypto_generichash(salt, sizeof salt, reinterpret_cast<const unsigned char *>(saltText),
                       sizeof saltText - 1, nullptr, 0);
    unsigned char key[32];
    // Password, salt, both limits and the algorithm all shape the key. After a change to any of
    // them, the header and the catalogue must both be made again, or the program's key no longer
    // opens the database.
    if (crypto_pwhash(key, sizeof key, password.constData(), quint64(password.size()), salt,
                      crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE,
                      crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw BuildError("key derivation ran out of memory");
    // 32 bytes give 64 hex digits, and with x'' around them the result is 67 characters long.
    const QByteArray hex = QByteArray(reinterpret_cast<const char *>(key), sizeof key).toHex().toUpper();
    // The buffer may be wiped only now that the hex text has been taken from it.
    sodium_memzero(key, sizeof key);
    return "x'" + hex + "'";
}

void writeKeyHeader(const QString &output, const QByteArray &rawKey)
{
    QDir().mkpath(QFileInfo(output).absolutePath());
    // QSaveFile writes to a temporary file and replaces the target on commit, so a failed run
    // leaves an earlier header as it was.
    QSaveFile f(output);
    if (!f.open(QIODevice::WriteOnly))
        throw BuildError("cannot write " + output.toStdString());
    f.write("#pragma once\n"
            "// Generated by the catalogue builder from the build's catalogue key: the raw key of the\n"
            "// built-in catalogue, in SQLCipher's x'...' form.\n"
            "#define RAINLEDGER_CATALOGUE_RAW_KEY \"" +
            rawKey + "\"\n");
    // commit() also fails if an earlier write failed, which is why the result of write() is not
    // checked above.
    if (!f.commit())
        throw BuildError("cannot write " + output.toStdString());
}

void exec(sqlite3 *db, const std::string &sql)
{
    char *err = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        // The message belongs to SQLite and must be released with sqlite3_free, so it is copied
        // first. It can be null.
        std::string msg = err ? err : "unknown error";
        sqlite3_free(err);
        throw BuildError(sql + ": " + msg);
    }
}

const char *sqlType(ColType t)
{
    switch (t) {
    case ColType::Integer:
        return "INTEGER";
    case ColType::Real:
        return "REAL";
    case ColType::Text:
        return "TEXT";
    }
    // Reached by none of the listed types; it gives the function a result on every path after the
    // switch.
    return "TEXT";
}

std::string quoted(const char *name)
{
    return std::string("\"") + name + "\"";
}

// Creates the table and its indexes first, then fills it from its file. All rows are inserted
// through one prepared statement.
void loadTable(sqlite3 *db, const Table &t, const QString &dir)
{
    std::string create = "CREATE TABLE " + quoted(t.name) + " (";
    for (size_t i = 0; i < t.columns.size(); ++i) {
        if (i)
            create += ", ";
        create += quoted(t.columns[i].name) + " " + sqlType(t.columns[i].type);
        // The names are compared as text, not as pointers. For storm this gives "id" INTEGER
        // PRIMARY KEY, which SQLite treats as the row id, so a repeated id fails on insert.
        if (t.primaryKey && std::string(t.primaryKey) == t.columns[i].name)
            create += " PRIMARY KEY";
    }
    create += ")";
    exec(db, create);
    for (const char *ix : t.indexes)
        exec(db, ix);

    const QString path = QDir(dir).filePath(QString::fromUtf8(t.file));
    QFile f(path);
    // The table and its indexes already exist at this point, so returning leaves a valid empty
    // table.
    if (!f.exists())
        return;
    if (!f.open(QIODevice::ReadOnly))
        throw BuildError("cannot read " + path.toStdString());
    QString text = QString::fromUtf8(f.readAll());
    // Files with Windows line ends would otherwise carry a carriage return in the last column's
    // name and values.
    text.remove(QLatin1Char('\r'));
    QStringList lines = text.split(QLatin1Char('\n'));
    // Only empty lines at the end are dropped. One in the middle counts as a row with a single
    // empty field, which fails the field count below if the header has more columns.
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    if (lines.isEmpty())
        throw BuildError(path.toStdString() + ": no header line");
    const QStringList header = lines.first().split(QLatin1Char('\t'));
    // Maps each schema column to its position in the file. For autocity, a header of city, note,
    // province, calc_type, autocityid gives 2, 0, 3, 4, and note is never read.
    std::vector<int> sourceIndex;
    for (const Column &c : t.columns) {
        // The match is exact, including case, so "Diamter" must be spelt in the file as it is in
        // the schema.
        const int ix = header.indexOf(QString::fromUtf8(c.name));
        if (ix < 0)
            throw BuildError(path.toStdString() + ": column " + c.name + " missing");
        sourceIndex.push_back(ix);
    }

    std::string insert = "INSERT INTO " + quoted(t.name) + " VALUES (";
    // One placeholder per schema column: autocity's four columns give "VALUES (?,?,?,?)".
    for (size_t i = 0; i < t.columns.size(); ++i)
        insert += i ? ",?" : "?";
    insert += ")";
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, insert.c_str(), -1, &st, nullptr) != SQLITE_OK)
        throw BuildError(insert + ": " + sqlite3_errmsg(db));
    try {
        for (int ln = 1; ln < lines.size(); ++ln) {
            const QStringList fields = lines[ln].split(QLatin1Char('\t'));
            const std::string where = path.toStdString() + ":" + std::to_string(ln + 1);
            // The count is checked against the file's header, not the schema, because the extra
            // columns are still present in each row. It also keeps the index lookup below within
            // range.
            if (fields.size() != header.size())
                throw BuildError(where + ": " + std::to_string(fields.size()) + " fields, header has " +
                                 std::to_string(header.size()));
            // A statement that has been stepped must be reset before new values can be bound. On
            // the first row this does nothing.
            sqlite3_reset(st);
            sqlite3_clear_bindings(st);
            for (size_t i = 0; i < t.columns.size(); ++i) {
                const QString v = fields[sourceIndex[i]];
                // SQLite numbers its parameters from 1.
                const int p = int(i) + 1;
                bool ok = true;
                switch (t.columns[i].type) {
                case ColType::Integer:
                    // A blank number is stored as NULL, not 0, so queries can tell a missing value
                    // from a real zero.
                    if (v.trimmed().isEmpty())
                        sqlite3_bind_null(st, p);
                    else
                        sqlite3_bind_int64(st, p, v.trimmed().toLongLong(&ok));
                    break;
                case ColType::Real:
                    if (v.trimmed().isEmpty())
                        sqlite3_bind_null(st, p);
                    else
                        sqlite3_bind_double(st, p, v.trimmed().toDouble(&ok));
                    break;
                case ColType::Text: {
                    const QByteArray u = v.toUtf8();
                    // SQLITE_TRANSIENT makes SQLite copy the text, since the byte array is gone
                    // before the statement runs. Text is not trimmed, and an empty field stays an
                    // empty string instead of NULL.
                    sqlite3_bind_text(st, p, u.constData(), int(u.size()), SQLITE_TRANSIENT);
                    break;
                }
                }
                // A value such as "12a" has already been bound as a number, but throwing here
                // keeps the row from being inserted.
                if (!ok)
                    throw BuildError(where + ": column " + t.columns[i].name +
                                     " is not a number: " + v.toStdString());
            }
            // An INSERT returns no rows, so SQLITE_DONE is its success result. Constraint errors
            // such as a repeated primary key appear here.
            if (sqlite3_step(st) != SQLITE_DONE)
                throw BuildError(where + ": " + sqlite3_errmsg(db));
        }
    } catch (...) {
        // The statement must be finalized before build() closes the database, because
        // sqlite3_close refuses while one is open.
        sqlite3_finalize(st);
        throw;
    }
    sqlite3_finalize(st);
}

void build(const QString &dir, const QString &output, const QByteArray &key)
{
    if (!QFileInfo(dir).isDir())
        throw BuildError("no table folder " + dir.toStdString());
    QDir().mkpath(QFileInfo(output).absolutePath());
    // A name of this run's own beside the output, renamed over it when complete: two builds of the
    // same output at once (or a reader of the old one) never see each other's half-written file.
    QTemporaryFile part(output + QStringLiteral(".XXXXXX.part"));
    part.setAutoRemove(false);
    if (!part.open())
        throw BuildError("cannot create a temporary file beside " + output.toStdString());
    const QString tmp = part.fileName();
    part.close();
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(tmp.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        const std::string msg = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        throw BuildError("cannot create " + tmp.toStdString() + ": " + msg);
    }
    try {
        if (sqlite3_key(db, key.constData(), int(key.size())) != SQLITE_OK)
            throw BuildError("cannot set the key");
        exec(db, "PRAGMA encoding = 'UTF-8'");
        exec(db, "BEGIN");
        for (const Table &t : schema())
            loadTable(db, t, dir);
        exec(db, "COMMIT");
        exec(db, "VACUUM");
    } catch (...) {
        sqlite3_close(db);
        QFile::remove(tmp);
        throw;
    }
    if (sqlite3_close(db) != SQLITE_OK)
        throw BuildError("cannot close " + tmp.toStdString());
    if (std::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(output).constData()) != 0) {
        QFile::remove(tmp);
        throw BuildError("cannot write " + output.toStdString());
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();
    // Takes an option and its value out of args, leaving only the positional arguments. An absent
    // option also returns true and leaves the value empty; false means the option came last with
    // nothing after it.
    const auto takeValue = [&args](const char *option, QString *value) {
        const int k = args.indexOf(QString::fromLatin1(option));
        if (k < 0)
            return true;
        if (k + 1 >= args.size())
            return false;
        *value = args[k + 1];
        args.remove(k, 2);
        return true;
    };
    QString password, header;
    if (!takeValue("--key", &password) || !takeValue("--key-header", &header)) {
        std::fputs("--key and --key-header need a value\n", stderr);
        return 2;
    }
    const bool makeHeader = !header.isEmpty();
    // Header mode allows no other arguments and no password. Otherwise exactly two must remain:
    // "tables out.db --key pw" leaves "tables" and "out.db".
    if (makeHeader ? !args.isEmpty() || !password.isEmpty() : args.size() != 2) {
        std::fputs("usage: rainledger_catalogue_builder TABLE_DIR OUTPUT_FILE [--key PASSWORD]\n"
                   "       rainledger_catalogue_builder --key-header HEADER_FILE\n",
                   stderr);
        return 2;
    }
    try {
        if (makeHeader)
            writeKeyHeader(header, derivedRawKey(QByteArrayLiteral(RAINLEDGER_CATALOGUE_KEY)));
        else
            build(args[0], args[1],
                  password.isEmpty() ? derivedRawKey(QByteArrayLiteral(RAINLEDGER_CATALOGUE_KEY))
                                     : password.toUtf8());
    } catch (const BuildError &e) {
        std::fprintf(stderr, "catalogue builder: %s\n", e.what());
        return 1;
    }
    return 0;
}
