/*
 * Cuts a byte source into lines, one per call of next, which refills the buffer through fill
 * whenever it is used up. Buffer, position and the pending LF mark carry over between calls, so a
 * line or a CR LF pair may span several reads. The end of input and a read error are both final.
 */
#include "common/LineReader.h"

#include <cerrno>
#include <cstring>

#ifdef Q_OS_UNIX
#include <unistd.h>
#else
#include <io.h>
#endif

namespace
{
constexpr qint64 kPiece = 64 * 1024;
}

LineReader::Source LineReader::FromDescriptor(int fd)
{
    return [fd](char *buffer, qint64 size) -> qint64 {
        while (true) {
#ifdef Q_OS_UNIX
            const ssize_t n = ::read(fd, buffer, size_t(size));
#else
            const int n = ::_read(fd, buffer, unsigned(size));
#endif
            if (n >= 0 || errno != EINTR)
                return qint64(n);
        }
    };
}

LineReader::LineReader(Source source, qint64 maxLineBytes) : m_source(std::move(source)), m_max(maxLineBytes)
{
}

bool LineReader::fill()
{
    if (m_ended)
        return false;
    m_buffer.resize(kPiece);
    const qint64 n = m_source(m_buffer.data(), kPiece);
    if (n < 0) {
        m_failed = true;
        m_error = QString::fromLocal8Bit(std::strerror(errno));
    }
    if (n <= 0) {
        m_ended = true;
        m_buffer.clear();
        m_pos = 0;
        return false;
    }
    m_buffer.resize(qsizetype(n));
    m_pos = 0;
    return true;
}

bool LineReader::next(Line &line)
{
    line = Line();
    bool any = false; // a byte of this line (or its end) was seen
    while (true) {
        if (m_pos >= m_buffer.size() && !fill())
            break;
        // The LF is dropped on the next call because looking for it right after the CR could block
        // on a pipe. any stays false here, so input ending in CR LF gives no extra empty line.
        if (m_skipLf) {
            m_skipLf = false;
            if (m_buffer.at(m_pos) == '\n') {
                ++m_pos;
                continue;
            }
        }
        const char *begin = m_buffer.constData() + m_pos;
        const qsizetype left = m_buffer.size() - m_pos;
        qsizetype k = 0;
        while (k < left && begin[k] != '\n' && begin[k] != '\r')
            ++k;
        any = true;
        if (std::memchr(begin, '\0', size_t(k)))
            line.hasNul = true;
        if (!line.tooLong) {
            // A line of exactly m_max bytes still passes; past that its text is dropped and the
            // rest is scanned without being stored.
            if (line.text.size() + k > m_max) {
                line.tooLong = true;
                line.text.clear();
            } else {
                line.text.append(begin, k);
            }
        }
        m_pos += k;
        if (k < left) { // a line end
            m_skipLf = begin[k] == '\r';
            ++m_pos;
            break;
        }
    }
    // A read error discards the part of a line gathered so far; at a plain end of input it is
    // returned as the last line.
    if (!any || m_failed)
        return false;
    line.number = ++m_number;
    return true;
}
