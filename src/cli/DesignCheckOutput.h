#pragma once
// The design-check findings as the CLI prints them: the "checks" array of --json and the list
// after a table or report.
#include "calc/DesignCheckFinding.h"

#include <QJsonArray>
#include <QJsonObject>

// [{"segment","rule","clause","value","limit","message"}, …] in the findings' order.
QJsonArray DesignChecksJson(const DesignCheckFindings &findings);

// Inserts "checks" into o when there are findings (outputs without a breach stay as they were).
void InsertDesignChecks(QJsonObject &o, const DesignCheckFindings &findings);
class JsonObjectText;
void InsertDesignChecks(JsonObjectText &o, const DesignCheckFindings &findings);
