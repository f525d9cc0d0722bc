#include "CliCatalogue.h"

#include "CliArgs.h"
#include "CliCommand.h"
#include "common/Error.h"

#include <QDir>
#include <QFileInfo>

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
    return QStringLiteral(
               "  --user-file PATH   the user formula file (default: %1 beside the program, or in\n"
               "                     ~/.local/share/aqualune/RainLedger for an installed program)\n"
               "  --catalogue FILE   use FILE (a catalogue encrypted with this build's key) instead of\n"
               "                     the built-in catalogue")
        .arg(UserFormulaFile::FileName());
}

std::unique_ptr<CliCatalogue> CliCatalogue::Open(const CliArgs &args, int &exitCode)
{
    std::unique_ptr<CliCatalogue> c(
        new CliCatalogue(args.value(QStringLiteral("user-file"), UserFormulaFile::DefaultPath())));
    try {
        if (args.has(QStringLiteral("catalogue"))) {
            const QString file = args.value(QStringLiteral("catalogue"));
            if (!QFileInfo(file).isFile()) {
                cliErr(QStringLiteral("出错：找不到数据库文件%1").arg(QDir::toNativeSeparators(file)));
                exitCode = 3;
                return nullptr;
            }
            c->m_tempPath = CopyCatalogueToTemp(file);
        } else {
            c->m_tempPath = ExtractCatalogueResource();
        }
    } catch (const RlError &e) {
        cliErr(QStringLiteral("出错：") + e.message());
        exitCode = 3;
        return nullptr;
    }
    const CatalogueOpenResult r = c->db.Open(c->m_tempPath);
    switch (r.status) {
    case CatalogueOpenStatus::Ok:
        break;
    case CatalogueOpenStatus::FileMissing:
        cliErr(r.message);
        exitCode = 3;
        return nullptr;
    case CatalogueOpenStatus::OpenFailed:
        cliErr(QStringLiteral("出错：") + r.message);
        exitCode = 3;
        return nullptr;
    case CatalogueOpenStatus::VersionMismatch:
        // The window ends silently here; a command line says why it stopped.
        cliErr(QStringLiteral("数据库版本“%1”与程序版本“%2”不符")
                   .arg(r.foundVersion, QLatin1String(ProgramVersion)));
        exitCode = 4;
        return nullptr;
    }
    try {
        c->userFile.Load();
    } catch (const RlError &e) {
        cliErr(QStringLiteral("出错：") + e.message());
        exitCode = 5;
        return nullptr;
    }
    return c;
}
