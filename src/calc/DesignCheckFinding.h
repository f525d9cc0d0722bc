#pragma once
// One breach of a design rule found after a calculation: which segment, which rule and its
// clause, the value against the limit, and the message shown to the engineer. The design checks
// and the elevation check of the storm-sewer table both report in this form; the window, the
// workbook and the CLI's "checks" array show it.
#include <QString>
#include <vector>

struct DesignCheckFinding {
    int segment = 0;      // table row of the segment (1-based); 0 in the simple modes
    QString rule;         // short name shown in the table's "校核" column, e.g. "流速过小"
    QString clause;       // clause of the code, e.g. "GB 50014-2021 §5.2.7"
    double value = 0;     // the value found
    double limit = 0;     // the limit it breaks
    QString message;      // the full message naming the segment and the numbers
    bool warning = false; // a hint, not an error (e.g. a design flow dropping downstream)
};

using DesignCheckFindings = std::vector<DesignCheckFinding>;
