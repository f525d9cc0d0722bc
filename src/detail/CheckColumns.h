#pragma once
// Where the segment table shows what a design rule judges: the column of the value a breach is
// about, tinted in the window's table and pointed at from the list of findings.
#include "calc/DesignCheckFinding.h"

// The table column (SegmentColumn) whose value a rule judges, -1 for a rule of no single column
// (the cover is judged at whichever end is shallower).
int SegmentColumnOfRule(DesignRule rule);
