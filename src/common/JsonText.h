#pragma once
// JSON objects written straight to compact text, for output made in bulk (a batch of thousands
// of results): the bytes are those QJsonDocument::toJson(Compact) writes for the same object,
// members in the order of their keys, numbers as QJsonValue holds them (whole numbers up to 2^53
// as integers, others in their shortest form), with DEL and the C1 controls escaped as well
// (JsonControlsEscaped), without building a QJsonObject on the way.
#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <vector>

// Escapes DEL and the C1 controls (U+007F to U+009F) of UTF-8 JSON text as \u007f … \u009f:
// the JSON writer passes them raw, and a terminal would act on them.
QByteArray JsonControlsEscaped(const QByteArray &json);

class JsonObjectText
{
  public:
    // A member; a key given again replaces the earlier value.
    void insert(const QString &key, const QString &value);
    void insert(const QString &key, const char *) = delete; // say QStringLiteral
    void insert(const QString &key, double value);
    void insert(const QString &key, int value);
    void insert(const QString &key, bool value);
    void insert(const QString &key, const JsonObjectText &object);
    void insert(const QString &key, const QJsonValue &value);
    bool isEmpty() const { return m_members.empty(); }
    bool contains(const QString &key) const;

    // The compact text: "{" members in key order "}".
    QByteArray toJson() const;
    // The same object as a QJsonObject (read back from the text).
    QJsonObject toObject() const;

  private:
    struct Member {
        QString key;
        QByteArray value; // the value's JSON text
    };
    void set(const QString &key, QByteArray value);
    std::vector<Member> m_members;
};
