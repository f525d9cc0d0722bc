/*
 * Turns design-check findings into a JSON array and attaches it under "checks" to either a
 * QJsonObject or a JsonObjectText; both overloads share the one array builder.
 */
#include "cli/DesignCheckOutput.h"

#include "common/JsonText.h"

QJsonArray DesignChecksJson(const DesignCheckFindings &findings)
{
    QJsonArray a;
    for (const DesignCheckFinding &f : findings)
        a.append(QJsonObject{
            {QStringLiteral("segment"), f.segment},
            {QStringLiteral("rule"), f.rule},
            {QStringLiteral("clause"), f.clause},
            {QStringLiteral("value"), f.value},
            {QStringLiteral("limit"), f.limit},
            {QStringLiteral("message"), f.message},
        });
    return a;
}

void InsertDesignChecks(QJsonObject &o, const DesignCheckFindings &findings)
{
    // No findings means no key at all, so a reader has to take an absent "checks" as none rather
    // than expect an empty array.
    if (!findings.empty())
        o.insert(QStringLiteral("checks"), DesignChecksJson(findings));
}

void InsertDesignChecks(JsonObjectText &o, const DesignCheckFindings &findings)
{
    if (!findings.empty())
        o.insert(QStringLiteral("checks"), QJsonValue(DesignChecksJson(findings)));
}
