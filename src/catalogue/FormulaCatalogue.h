#pragma once
// The built-in catalogue: an SQLCipher database carried as the resource STORM, copied to a
// temporary file at start and opened from there. One connection; every query goes through
// Query() with bound parameters. The program never writes to the catalogue.
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <optional>
#include <utility>
#include <vector>

struct sqlite3;

// The catalogue version this program reads (also the program version).
inline constexpr const char *ProgramVersion = "2.03";

// Copies the resource STORM into a new, uniquely named file "tmp…" in the user's temporary
// folder and returns its full path (DBTempFileName). Throws RlError when the resource is missing
// or the file cannot be created or written (no half-written file is left behind).
QString ExtractCatalogueResource();

// Copies a catalogue file (or resource path) into a new temporary file "tmp…" as
// ExtractCatalogueResource does, so that the original is never held or touched. Throws RlError.
QString CopyCatalogueToTemp(const QString &sourcePath);

// Deletes the temporary copy (close the catalogue first). Returns false when it could not be removed.
bool DeleteCatalogueTempFile(const QString &path);

// One result of a catalogue query, read completely: the statement is finished when Query returns.
struct SqlResult {
    QStringList columns; // as the statement names them
    std::vector<QVariantList>
        rows; // NULL → invalid QVariant, INTEGER → qlonglong, REAL → double, TEXT → QString

    bool HasRows() const { return !rows.empty(); }
    int Column(const QString &name) const;                // case-insensitive; -1 when absent
    QVariant Value(int row, const QString &column) const; // invalid QVariant when absent
    QString Text(int row, const QString &column) const;   // value as text ("" for NULL)
};

// A pipe material (one row of the table pipe), in the table's stored order.
struct PipeRow {
    QString PipeName;
    QString PipeType;      // pipe class, the key into Table_G
    QString Diamter;       // nominal diameters, separated by "|"
    QString InnerDiamter;  // inner diameters, separated by "|", paired by position
    QString Prefix;        // written before a diameter in reports
    double CrudeRadio = 0; // Manning roughness n
    // Diamter and InnerDiamter read as numbers once, paired by position: (nominal, inner) up to
    // the first entry that does not read as a number or has no inner diameter.
    std::vector<std::pair<double, double>> sizes;
};

// A riser capacity (one row of Table_G).
struct RiserRow {
    QString pipename; // pipe class, matched with PipeRow::PipeType
    double flow = 0;  // capacity, L/s
    QString diameter;
    QString pre; // written before the diameter
};

enum class CatalogueOpenStatus {
    Ok,
    FileMissing,     // the temporary copy is gone: show message (caption "信息"), end the program
    OpenFailed,      // wrong password, damaged file: show "出错：" + message (caption "错误"), end
    VersionMismatch, // options' first row is not ProgramVersion: end the program without a message
};

struct CatalogueOpenResult {
    CatalogueOpenStatus status = CatalogueOpenStatus::Ok;
    QString message;      // the user's message for FileMissing and OpenFailed
    QString foundVersion; // the catalogue's version text when it could be read
    bool ok() const { return status == CatalogueOpenStatus::Ok; }
};

class FormulaCatalogue
{
  public:
    FormulaCatalogue() = default;
    ~FormulaCatalogue();
    FormulaCatalogue(const FormulaCatalogue &) = delete;
    FormulaCatalogue &operator=(const FormulaCatalogue &) = delete;

    // Opens (or reopens: an open connection is closed first) the catalogue file with the
    // connection settings of the program: AES-256 page encryption, page cache 100000, temporary
    // storage in memory, exclusive locking, UTF-8. Then checks the version and reads
    // DataUpdateDate and FormulaCount. The file is tried first with the raw key derived from the
    // build's catalogue key (no key stretching), then with that key as a password; when neither
    // opens it, the message says what each attempt met.
    CatalogueOpenResult Open(const QString &path);
    // The same with one key only: a password, or a raw key in SQLCipher's x'…' form.
    CatalogueOpenResult Open(const QString &path, const QByteArray &key);
    void Close();
    bool IsOpen() const { return m_db != nullptr; }
    QString Path() const { return m_path; }

    QString FormulaCount() const { return m_formulaCount; }     // rows of storm, hidden included
    QString DataUpdateDate() const { return m_dataUpdateDate; } // options' second row

    // Runs one statement with its ? parameters bound in order (QString → text, integral →
    // integer, double → real, invalid/null → NULL). Throws RlError with the database's message.
    SqlResult Query(const QString &sql, const QVariantList &params = {}) const;

    // PipeName of every row of pipe, in stored order (LoadPipeList).
    QStringList LoadPipeList() const;
    std::vector<PipeRow> Pipes() const;
    std::optional<PipeRow> Pipe(const QString &pipeName) const; // first row of that name

    // Risers of a pipe class, by flow ascending.
    std::vector<RiserRow> Risers(const QString &pipeType) const;

  private:
    sqlite3 *m_db = nullptr;
    QString m_path;
    QString m_formulaCount;
    QString m_dataUpdateDate;
    // Pipe rows by name: every pipe sizing asks for its material, and the catalogue is read-only
    // while open, so each name is read once per connection.
    mutable QHash<QString, std::optional<PipeRow>> m_pipeCache;
};
