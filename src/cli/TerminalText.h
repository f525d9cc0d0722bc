#pragma once
// Text from files (segment numbers, materials, formula texts) may hold control characters; an
// escape sequence printed raw retitles, clears or reprograms the user's terminal. Text output
// shows them as U+FFFD; JSON output carries them escaped.
#include <QByteArray>
#include <QString>

class QJsonDocument;

// Replaces C0 controls other than tab, line feed and the CR of a CR LF, DEL and C1 controls
// by U+FFFD.
QString TerminalSafeText(const QString &text);
// The same for UTF-8 text (a CSV), its leading BOM kept.
QByteArray TerminalSafeUtf8(const QByteArray &utf8);

// The document as JSON text with every control character escaped (\u00XX), DEL and C1 too.
QString JsonOutputText(const QJsonDocument &doc, bool indented);
// The same text as UTF-8, ready to be written: nothing in it a terminal would act on.
QByteArray JsonOutputBytes(const QJsonDocument &doc, bool indented);
