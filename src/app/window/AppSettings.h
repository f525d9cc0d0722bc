#pragma once
// The settings file options.ini: the display option of section OPTIONS and the last inputs of
// section LASTDATA. Plain "key=value" lines (IniDocument: read as UTF-8 or GBK with any line
// ends, written as UTF-8), readable and editable as typed. Reading never fails (anything missing
// or unreadable gives its default); writing is atomic and keeps sections and keys this version
// does not know.
#include "calc/CalcMode.h"
#include "calc/DesignChecks.h"
#include "calc/InputFields.h"
#include "output/CalcSheet.h"

#include <QString>
#include <QStringList>

// The folder options.ini lives in: <XDG config (or roaming app data)>/aqualune/RainLedger/,
// created with its parents when missing. Always ends with '/'.
QString SettingsFolder();

struct LastData {
    QString province;     // 省
    QString city;         // 市
    int formulaIndex = 0; // 公式编号 (0 = first, -1 = none)
    FieldTexts fields;    // the input fields, keys as InputFields() names them; empty: not stored
    int pipeIndex = -1;   // 管材序号 (-1 = none)
    // 计算类型序号, kept as the mode's number: none when no mode is selected or the stored number
    // names no mode.
    std::optional<CalcMode> mode = CalcMode::RoofSingleOutlet;
    // 管段长度单位, 汇水面积单位: the segment dialog's unit choices as the user left them; empty
    // until the user changes one (the dialog then opens with its own defaults, m and m2).
    QString segmentLengthUnit, segmentAreaUnit;
};

class AppSettings
{
  public:
    explicit AppSettings(QString iniFileName);

    const QString &fileName() const { return m_fileName; }

    bool showAreaPicture = true; // OPTIONS/显示适用范围图示
    // OPTIONS/手机: the contact number sent with a shared formula. contactAsked: the key exists,
    // so the user has been asked once (an empty answer counts).
    QString contactNumber;
    bool contactAsked = false;
    LastData last;
    // Section SHEET: the calculation sheet's title block (工程名称, 设计, 校对, 日期; an empty date
    // dates each sheet on the day it is made).
    CalcSheetInfo sheetInfo;
    // Section CHECKS: the limits of the design checks; a missing or out-of-range value gives
    // its default.
    DesignCheckSettings checks;

    // Re-reads the file; missing file, section, key or unreadable integer gives the defaults.
    void load();
    // Writes the current values (the mode only when there is one); throws RlError when the file
    // cannot be written.
    void save() const;
    // Writes only the contact number (the rest of the file stays as it is).
    void saveContactNumber() const;
    // Writes only the sheet's title block.
    void saveSheetInfo() const;
    // Writes only the design-check limits (the rest of the file stays as it is); throws RlError.
    void saveDesignChecks() const;

  private:
    QString m_fileName;
};
