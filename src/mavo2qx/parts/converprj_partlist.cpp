// Part lists: each source part becomes a converted record with its target type, classify type and the
// nodes it starts from, before any attribute is converted.
#include "driver/converprj.h"

void CConverPrj::BuildPartRecord(const _mavoPartInfo& source, _qxPartInfo& part) {
    CurPartName = source.PartName;
    part.PartType = source.PartType;
    part.PartName = source.PartName;
    ClassifyPartType(source.PartType, part);
    ConverPartLabels(source, part);
    ConverPartChannels(source, part);
}

void CConverPrj::ConverPartList(QxPartList& out, const PartList& src) {
    out.reserve(out.size() + src.size());
    for (const _mavoPartInfo& source : src)
        BuildPartRecord(source, out.emplace_back());
}

void CConverPrj::ConverGroupParts(const CMavo& mavo, CQxProject& qx) {
    for (const auto& [screenFile, groups] : mavo.m_groups) {
        QxGroupList converted;
        for (const auto& group : groups) {
            QxPartList members;
            ConverPartList(members, group);
            if (!members.empty())
                converted.push_back(std::move(members));
        }
        if (!converted.empty())
            qx.m_groups[screenFile] = std::move(converted);
    }
}
