/*
 * Maps a design rule to the segment table column holding the value it judges; several rules may
 * share one, as the three diameter rules do.
 */
#include "detail/CheckColumns.h"

#include "detail/SegmentTable.h"

int SegmentColumnOfRule(DesignRule rule)
{
    switch (rule) {
    case DesignRule::POutOfRange:
        return SegmentColumn::ReturnPeriod;
    case DesignRule::TOutOfRange:
        return SegmentColumn::ConfluenceTime;
    case DesignRule::MinVelocity:
    case DesignRule::MaxVelocity:
        return SegmentColumn::Velocity;
    case DesignRule::MinDiameter:
    case DesignRule::UpstreamDiameter:
    case DesignRule::StepDown:
        return SegmentColumn::DesignDiameter;
    case DesignRule::MinSlope:
        return SegmentColumn::Slope;
    case DesignRule::FlowDrop:
        return SegmentColumn::DesignFlow;
    case DesignRule::ShallowCover:
        return -1;
    }
    // Reached only by a value outside the cases above; without a default label, compilers can warn
    // about an unhandled rule.
    return -1;
}
