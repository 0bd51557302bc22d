// The file-type services the remote item model uses: the type of a file name,
// with its icon and kind text. The file-type library owns the registry of
// types; until it exists, abstract_type.cpp defines a minimal one that knows
// folders, aliases and plain data only, whatever the name's extension.
#pragma once

#include "system/icon.h"

#include <string>
#include <utility>

class LazyType;

class AbstractType {
public:
    // The type of a file name (by its extension) that conforms to base.
    static AbstractType TypeForFileName(const std::string& name, const LazyType& base);

    // The uniform type identifier, such as "public.directory".
    const std::string& Identifier() const { return mIdentifier; }
    Utilities::Icon GetIcon() const;
    // The kind text shown for items of the type, in the user's language.
    std::string GetDescription() const;

protected:
    explicit AbstractType(std::string identifier) : mIdentifier(std::move(identifier)) {}

private:
    std::string mIdentifier;
};

// A type named by its uniform type identifier, resolved on first use.
class LazyType : public AbstractType {
public:
    explicit LazyType(std::string identifier) : AbstractType(std::move(identifier)) {}
};
