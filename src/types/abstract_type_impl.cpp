#include "types/abstract_type_impl.h"

#include "types/type_registry.h"
#include "types/type_text.h"

namespace {

std::optional<std::vector<std::string>> Lowercased(std::optional<std::vector<std::string>> extensions)
{
    if (extensions) {
        for (std::string& extension : *extensions) extension = LowercaseTypeText(extension);
    }
    return extensions;
}

// The walk over a declaration list: the record's own list when set, else
// the first set list among the super types, depth first.
template <class T, class Own>
std::optional<std::vector<T>> InheritedList(AbstractType::Impl& record, Own own)
{
    if (const auto& list = own(record)) return list;
    for (const LazyType& superType : record.GetSuperTypes()) {
        if (auto found = InheritedList<T>(superType->GetImpl(), own)) return found;
    }
    return std::nullopt;
}

}  // namespace

AbstractType::Impl::Impl(uint32_t level, std::string identifier, TypeSettings settings)
    : mLevel(level), mUndeclared(true), mIdentifier(std::move(identifier)), mExtrinsic(true),
      mSettings(std::move(settings))
{
}

AbstractType::Impl::Impl(uint32_t level, bool undeclared, std::string identifier, std::vector<LazyType> superTypes,
                         std::optional<std::vector<std::string>> extensions,
                         std::optional<std::vector<FileType>> fileTypes, TypeSettings settings)
    : mLevel(level), mUndeclared(undeclared), mIdentifier(std::move(identifier)), mExtrinsic(false),
      mSuperTypes(std::move(superTypes)), mExtensions(Lowercased(std::move(extensions))),
      mFileTypes(std::move(fileTypes)), mSettings(std::move(settings))
{
}

const std::vector<LazyType>& AbstractType::Impl::GetSuperTypes()
{
    if (mCyclesRemoved || mRemovingCycles) return mSuperTypes;
    // While the list is computed the record has no super types: a walk that
    // comes back to it through a cycle ends here.
    mRemovingCycles = true;
    std::vector<LazyType> candidates;
    candidates.swap(mSuperTypes);
    std::vector<LazyType> kept;
    try {
        for (const LazyType& candidate : candidates) {
            const bool leadsBack = candidate.GetIdentifier() == mIdentifier || candidate->GetImpl().ConformsTo(mIdentifier);
            if (!leadsBack) kept.push_back(candidate);
        }
    } catch (...) {
        mSuperTypes.swap(candidates);
        mRemovingCycles = false;
        throw;
    }
    mSuperTypes = std::move(kept);
    mRemovingCycles = false;
    mCyclesRemoved = true;
    return mSuperTypes;
}

bool AbstractType::Impl::ConformsTo(const std::string& identifier)
{
    if (identifier == mIdentifier) return true;
    for (const LazyType& superType : GetSuperTypes()) {
        if (superType.GetIdentifier() == identifier || superType->GetImpl().ConformsTo(identifier)) return true;
    }
    return false;
}

std::optional<std::vector<std::string>> AbstractType::Impl::GetInheritedExtensions()
{
    return InheritedList<std::string>(*this, [](Impl& record) -> const auto& { return record.mExtensions; });
}

std::optional<std::vector<FileType>> AbstractType::Impl::GetInheritedFileTypes()
{
    return InheritedList<FileType>(*this, [](Impl& record) -> const auto& { return record.mFileTypes; });
}
