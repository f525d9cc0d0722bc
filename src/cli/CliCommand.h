#pragma once
// Sub-commands of rainledger-cli register themselves; each lives in its own cmd_*.cpp.
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>

struct CliCommand {
    QString name;
    QString summary; // one line for the command list
    // args excludes the program and command names. Returns the process exit code.
    std::function<int(const QStringList &args)> run;
};

std::map<QString, CliCommand> &cliCommands();

struct CliRegistrar {
    explicit CliRegistrar(CliCommand c) { cliCommands()[c.name] = std::move(c); }
};

// Output helpers: UTF-8 to stdout / stderr (inside a batch: to the batch's buffers).
void cliWrite(const QString &text); // as it is
// A command's --json result: printed (indented or on one line), or inside a batch handed over.
void cliJson(const QJsonObject &object, bool indented);
void cliOut(const QString &text); // appends "\n"
void cliErr(const QString &text); // appends "\n"
// Bytes to stdout as they are; a failed write is remembered for cliFinishStdout.
void cliWriteStdout(const QByteArray &bytes);
// Flushes stdout, a failure remembered the same way; false when stdout has failed.
bool cliFlushStdout();
// Flushes and closes stdout once the command is done: when a write, the flush or the close failed,
// prints "出错：写入标准输出失败：" and why, and returns CliExit::OutputFailed in place of a code
// that said the command was done; otherwise returns code.
int cliFinishStdout(int code);

// Makes the application a GUI one, which drawing a calculation sheet needs (offscreen without a
// display); a command that runs without one (batch) calls it before it draws. False when it cannot.
bool cliEnsureGuiApplication();
