#pragma once
// Operations report failure by throwing RlError with the message the user sees; handlers catch
// it at their boundary. Where the failure has a place (a field, a cell, a line of a file, a
// character of an expression), it travels with the error so a caller can point at it.
#include <QString>
#include <exception>

class RlError : public std::exception
{
  public:
    explicit RlError(QString message) : m_message(std::move(message)) {}
    RlError(QString message, int line, int column = -1)
        : m_message(std::move(message)), m_line(line), m_column(column)
    {
    }

    const QString &message() const noexcept { return m_message; }
    int line() const noexcept { return m_line; }     // 1-based line or table row, -1 when none
    int column() const noexcept { return m_column; } // 0-based column or character, -1 when none
    const char *what() const noexcept override;

  private:
    QString m_message;
    int m_line = -1;
    int m_column = -1;
    mutable QByteArray m_utf8;
};
