#include "types/abstract_type.h"

#include "types/type_text.h"

#include <algorithm>
#include <set>

namespace {

std::set<AbstractType> Distinct(const std::vector<AbstractType>& types)
{
    return std::set<AbstractType>(types.begin(), types.end());
}

bool SameName(const Utilities::ApplicationRef& a, const Utilities::ApplicationRef& b)
{
    return LowercaseTypeText(a.GetName()) == LowercaseTypeText(b.GetName());
}

}  // namespace

ApplicationList AbstractType::GetCommonEditors(const std::vector<AbstractType>& types)
{
    if (types.empty()) return {};
    const std::set<AbstractType> distinct = Distinct(types);
    ApplicationList common = distinct.rbegin()->GetEditors();
    for (auto type = std::next(distinct.rbegin()); type != distinct.rend() && !common.empty(); ++type) {
        const ApplicationList offered = type->GetEditors();
        std::erase_if(common, [&offered](const auto& entry) {
            return std::none_of(offered.begin(), offered.end(),
                                [&entry](const auto& other) { return SameName(entry.second, other.second); });
        });
    }
    return common;
}

std::optional<Utilities::ApplicationRef> AbstractType::GetCommonEditor(const std::vector<AbstractType>& types)
{
    if (types.empty()) return std::nullopt;
    const std::optional<Utilities::ApplicationRef> first = types.front().GetEditor();
    for (const AbstractType& type : Distinct(types)) {
        const std::optional<Utilities::ApplicationRef> editor = type.GetEditor();
        if (bool(editor) != bool(first)) return std::nullopt;
        if (editor && editor->GetFile() != first->GetFile()) return std::nullopt;
    }
    return first;
}
