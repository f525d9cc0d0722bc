#pragma once
// How a run reads the input fields into AllData: one rule per read, in the order of reading (the
// duration field is read twice, as t1 and as t). A run reads the fields its mode uses
// (CalcModeTraits::fields). The first read that fails ends the run with the balloon "出错：" +
// label + "数值有误，请检查！" at its field.
#include "calc/StormCalcEngine.h"

#include <QStringView>

struct InputRule {
    InputField field;
    double TAllData::*target;
    int allDataField; // AllDataField id of target
    // The bracketed name in the balloon; nullptr: the caption below between brackets.
    const char *label;
    QString CalcRequest::*caption;
    // A value each segment has of its own: a mode over the segment table does not read it.
    bool perSegment;
    // A check of the value read (it stays stored when the check fails); nullptr: any number.
    bool (*accepts)(double value, const CalcRequest &request);
};

// The rules in the order of reading.
const std::vector<InputRule> &InputRules();

// Whether a run of the mode reads the field.
bool FieldReadInMode(InputField field, CalcMode mode);

// Reads the fields of request.mode into d, marking what it writes in result.written. On the first
// failure fills result (InputError, errorField, balloonText) and returns false.
bool ReadInputs(const CalcRequest &request, TAllData &d, CalcResult &result);

// Reads a number as the fields are read (conditions and coefficients too): a plain ASCII decimal
// directly, anything else through ParseNumber.
bool ReadNumber(QStringView text, double *value);
