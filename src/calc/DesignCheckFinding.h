#pragma once
// One breach of a design rule found after a calculation: which segment, which rule and its
// clause, the value against the limit, and the message shown to the engineer. The design checks
// and the elevation check of the storm-sewer table both report in this form; the window, the
// workbook and the CLI's "checks" array show it.
#include <QString>
#include <vector>

// The rules a finding can report. Code that acts on a rule (the segment table tinting the cell it
// judges) goes by this id; the rule's short name is only shown.
enum class DesignRule {
    POutOfRange,      // "P超范围": P outside the formula's stated range
    TOutOfRange,      // "t超范围": t outside it
    MinVelocity,      // "流速过小"
    MaxVelocity,      // "流速过大"
    MinDiameter,      // "管径过小"
    MinSlope,         // "坡度过小"
    UpstreamDiameter, // "管径取上游": a note, the upstream diameter taken as the floor
    StepDown,         // "管径骤减"
    FlowDrop,         // "流量减小"
    ShallowCover,     // "覆土不足"
};
inline constexpr int kDesignRuleCount = int(DesignRule::ShallowCover) + 1;

// The short name of a rule, shown in the table's "校核" column, e.g. "流速过小".
QString DesignRuleName(DesignRule rule);

struct DesignCheckFinding {
    int segment = 0; // table row of the segment (1-based); 0 in the simple modes
    DesignRule ruleId = DesignRule::POutOfRange;
    QString rule;         // DesignRuleName(ruleId)
    QString clause;       // clause of the code, e.g. "GB 50014-2021 §5.2.7"
    double value = 0;     // the value found
    double limit = 0;     // the limit it breaks
    QString message;      // the full message naming the segment and the numbers
    bool warning = false; // a hint, not an error (e.g. a design flow dropping downstream)
};

using DesignCheckFindings = std::vector<DesignCheckFinding>;
