/*
 * Writes chosen fields of a calculation record as JSON keyed by field name, either as a
 * QJsonObject or directly as text. One table, indexed by field id, pairs each name with a getter,
 * and the name lookup and both writers draw on it. The caller's bit set decides which fields
 * appear.
 */
#include "calc/AllData.h"

#include "common/JsonText.h"

#include <QJsonValue>
#include <array>

namespace
{
struct FieldInfo {
    const char *name;
    QJsonValue (*get)(const TAllData &);
};

// One argument yields both the key text and the member access, so the two cannot drift apart. The
// QJsonValue constructor chosen by the member's type sets the JSON type.
#define RL_FIELD(f)                                                                                          \
    {                                                                                                        \
#f, [](const TAllData &d) { return QJsonValue(d.f); }                                                \
    }
// An entry's position is its id, so the order must match AllDataField exactly; two swapped rows
// would answer to each other's bits. A missing row still compiles and leaves null pointers at the
// end.
const FieldInfo kFields[AllDataField::Count] = {
    RL_FIELD(Province),
    RL_FIELD(City),
    RL_FIELD(A_重现期),
    RL_FIELD(A_降雨历时),
    RL_FIELD(A_地面集水时间t1),
    RL_FIELD(A_流量校正系数),
    RL_FIELD(A_汇水面积),
    RL_FIELD(A_综合径流系数),
    RL_FIELD(A_管道数量),
    RL_FIELD(A_管道材质),
    RL_FIELD(A_按内径计算),
    RL_FIELD(A_暴雨强度_LSha),
    RL_FIELD(A_暴雨强度_MmMin),
    RL_FIELD(A_暴雨强度_MmH),
    RL_FIELD(A_单位雨水流量_ls),
    RL_FIELD(A_单位雨水流量_m3s),
    RL_FIELD(A_单位雨水流量_m3h),
    RL_FIELD(A_总雨水流量_ls),
    RL_FIELD(A_总雨水流量_m3s),
    RL_FIELD(A_总雨水流量_m3h),
    RL_FIELD(A_雨水流量_ls),
    RL_FIELD(A_雨水流量_m3s),
    RL_FIELD(A_雨水流量_m3h),
    RL_FIELD(A_横管状态),
    RL_FIELD(A_横管坡度),
    RL_FIELD(A_横管流速_ms),
    RL_FIELD(A_横管排水能力_ls),
    RL_FIELD(A_横管排水能力_m3s),
    RL_FIELD(A_横管排水能力_m3h),
    RL_FIELD(A_横管管径),
    RL_FIELD(A_横管计算管径),
    RL_FIELD(A_横管管径前缀),
    RL_FIELD(A_悬吊管状态),
    RL_FIELD(A_悬吊管坡度),
    RL_FIELD(A_悬吊管流速_ms),
    RL_FIELD(A_悬吊管排水能力_ls),
    RL_FIELD(A_悬吊管排水能力_m3s),
    RL_FIELD(A_悬吊管排水能力_m3h),
    RL_FIELD(A_悬吊管管径),
    RL_FIELD(A_悬吊管计算管径),
    RL_FIELD(A_悬吊管管径前缀),
    RL_FIELD(A_立管管径),
    RL_FIELD(A_立管排水能力_ls),
};
#undef RL_FIELD
} // namespace

const char *AllDataFieldName(int id)
{
    return (id >= 0 && id < AllDataField::Count) ? kFields[id].name : "";
}

QJsonObject AllDataToJson(const TAllData &d, const AllDataFieldSet &which)
{
    QJsonObject o;
    for (int i = 0; i < AllDataField::Count; ++i)
        if (which.test(size_t(i)))
            o.insert(QString::fromUtf8(kFields[i].name), kFields[i].get(d));
    return o;
}

JsonObjectText AllDataJsonText(const TAllData &d, const AllDataFieldSet &which)
{
    // The names are converted from UTF-8 once, on the first call, and reused by later ones.
    static const auto keys = [] {
        std::array<QString, AllDataField::Count> k;
        for (int i = 0; i < AllDataField::Count; ++i)
            k[size_t(i)] = QString::fromUtf8(kFields[i].name);
        return k;
    }();
    JsonObjectText o;
    for (int i = 0; i < AllDataField::Count; ++i)
        if (which.test(size_t(i)))
            o.insert(keys[size_t(i)], kFields[i].get(d));
    return o;
}
