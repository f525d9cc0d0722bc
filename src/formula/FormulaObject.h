#pragma once
// One storm-intensity formula: from the catalogue, from the user's file, or derived during a
// calculation. Fields only; coefficients stay the texts they were read as.
#include <QString>
#include <cstdint>

class TFormulaObject
{
  public:
    QString id;
    QString a1;
    QString c;
    QString a1c;
    QString b;
    QString n;
    std::int32_t Formula_Type = 0;
    QString A_Area;
    QString A_source;
    QString A_title;
    QString A_condition;
    QString A_显示公式;
    QString A_计算公式;
    // Built from a record line of the user formula file: entered by the user, so reports say the
    // formula is the user's own and unchecked (A_source then holds the 出处 the user recorded).
    bool userRecord = false;
};
