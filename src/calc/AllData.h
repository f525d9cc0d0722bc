#pragma once
// The record of one calculation: the inputs of the mode, intensities and flows in all units, and
// the sizing results of the discharge (or outdoor / segment) pipe, suspended pipe and riser.
// A run starts from the record it is given (the caller's last one, CalcRequest::kept) and
// overwrites only what its path computes; it returns the record in its CalcResult.
#include <QJsonObject>
#include <QString>
#include <bitset>

struct TAllData {
    QString Province;
    QString City;
    double A_重现期 = 0;         // P, years
    double A_降雨历时 = 0;       // t, min
    double A_地面集水时间t1 = 0; // t1, min (equals t in modes 1-3)
    double A_流量校正系数 = 0;   // k
    double A_汇水面积 = 0;       // F, m²
    double A_综合径流系数 = 0;   // ψ
    double A_管道数量 = 0;       // n pipes sharing the flow
    QString A_管道材质;          // PipeName of the pipe catalogue
    bool A_按内径计算 = false;
    double A_暴雨强度_LSha = 0;    // q, L/(s·ha)
    double A_暴雨强度_MmMin = 0;   // i, mm/min
    double A_暴雨强度_MmH = 0;     // i, mm/h
    double A_单位雨水流量_ls = 0;  // k·ψ·q, L/(s·ha)
    double A_单位雨水流量_m3s = 0; // never filled
    double A_单位雨水流量_m3h = 0; // never filled
    double A_总雨水流量_ls = 0;    // Q = k·ψ·q·F/10000
    double A_总雨水流量_m3s = 0;
    double A_总雨水流量_m3h = 0;
    double A_雨水流量_ls = 0; // Q/n, flow per pipe
    double A_雨水流量_m3s = 0;
    double A_雨水流量_m3h = 0;
    bool A_横管状态 = false; // a size was found for the discharge / outdoor / segment pipe
    double A_横管坡度 = 0;   // ‰
    double A_横管流速_ms = 0;
    double A_横管排水能力_ls = 0;
    double A_横管排水能力_m3s = 0;
    double A_横管排水能力_m3h = 0;
    double A_横管管径 = 0;     // nominal, mm
    double A_横管计算管径 = 0; // used in the hydraulics, mm
    QString A_横管管径前缀;
    bool A_悬吊管状态 = false;
    double A_悬吊管坡度 = 0; // ‰
    double A_悬吊管流速_ms = 0;
    double A_悬吊管排水能力_ls = 0;
    double A_悬吊管排水能力_m3s = 0;
    double A_悬吊管排水能力_m3h = 0;
    double A_悬吊管管径 = 0;
    double A_悬吊管计算管径 = 0;
    QString A_悬吊管管径前缀;
    QString A_立管管径;           // prefix + diameter text, empty when no riser suffices
    double A_立管排水能力_ls = 0; // L/s
};

// Field ids, in declared order, for telling which fields a run wrote. (Hidden from moc, which
// cannot parse non-ASCII enumerators in files it scans.)
#ifndef Q_MOC_RUN
namespace AllDataField
{
enum Id : int {
    Province,
    City,
    A_重现期,
    A_降雨历时,
    A_地面集水时间t1,
    A_流量校正系数,
    A_汇水面积,
    A_综合径流系数,
    A_管道数量,
    A_管道材质,
    A_按内径计算,
    A_暴雨强度_LSha,
    A_暴雨强度_MmMin,
    A_暴雨强度_MmH,
    A_单位雨水流量_ls,
    A_单位雨水流量_m3s,
    A_单位雨水流量_m3h,
    A_总雨水流量_ls,
    A_总雨水流量_m3s,
    A_总雨水流量_m3h,
    A_雨水流量_ls,
    A_雨水流量_m3s,
    A_雨水流量_m3h,
    A_横管状态,
    A_横管坡度,
    A_横管流速_ms,
    A_横管排水能力_ls,
    A_横管排水能力_m3s,
    A_横管排水能力_m3h,
    A_横管管径,
    A_横管计算管径,
    A_横管管径前缀,
    A_悬吊管状态,
    A_悬吊管坡度,
    A_悬吊管流速_ms,
    A_悬吊管排水能力_ls,
    A_悬吊管排水能力_m3s,
    A_悬吊管排水能力_m3h,
    A_悬吊管管径,
    A_悬吊管计算管径,
    A_悬吊管管径前缀,
    A_立管管径,
    A_立管排水能力_ls,
    Count
};
} // namespace AllDataField
#endif
using AllDataFieldSet = std::bitset<AllDataField::Count>;

// Name of a field as declared ("A_重现期").
const char *AllDataFieldName(int id);

// The given fields as a JSON object keyed by field name (texts as strings, flags as booleans,
// doubles as numbers).
QJsonObject AllDataToJson(const TAllData &d, const AllDataFieldSet &which);
// The same written straight to text (a batch writes thousands).
class JsonObjectText;
JsonObjectText AllDataJsonText(const TAllData &d, const AllDataFieldSet &which);
