#pragma once
// Lines of a file or a pipe, read in pieces as they come (a pipe's line is answered before the
// next one is written): CR LF, LF and a lone CR each end a line, and a last line without an end
// counts too. A NUL byte is kept in its line and reported, never taken for the line's end.
#include <QByteArray>
#include <QString>

#include <functional>

class LineReader
{
  public:
    // Reads up to size bytes into buffer: the count, 0 at the end of the input, -1 on an error.
    using Source = std::function<qint64(char *buffer, qint64 size)>;
    // A source reading a file descriptor (a file or a pipe): one read(2) a call, so that a pipe
    // gives what it has without waiting for more.
    static Source FromDescriptor(int fd);

    struct Line {
        QByteArray text;      // without its line end; empty when tooLong
        int number = 0;       // 1-based
        bool tooLong = false; // longer than the limit: skipped to its end
        bool hasNul = false;
    };

    LineReader(Source source, qint64 maxLineBytes);

    // The next line; false at the end of the input or after a read error (then failed()).
    bool next(Line &line);
    bool failed() const { return m_failed; }
    QString errorString() const { return m_error; }

  private:
    bool fill(); // false at the end or on an error

    Source m_source;
    qint64 m_max;
    QByteArray m_buffer;
    qsizetype m_pos = 0;
    int m_number = 0;
    bool m_skipLf = false; // the last line ended with CR: a LF right after it belongs to that end
    bool m_ended = false;
    bool m_failed = false;
    QString m_error;
};
