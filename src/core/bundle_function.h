// Functions and constants of system libraries looked up at run time, on
// first use, by bundle identifier and symbol name, so that a missing one is
// found out then and callers with a fall-back can ask first. Each object is
// a global of the module that uses it; it is looked up at most once.
// A bundle identifier names a shared library through the table in
// bundle_function.cpp; one it lacks, a library that does not load and a
// symbol it lacks all mean "not available".
#pragma once

#include "core/assertion.h"

#include <boost/function.hpp>

#include <string>
#include <utility>

namespace Utilities {

namespace Detail {

// The address of the symbol in the bundle's library, or null.
void* LookUpBundleSymbol(const std::string& bundleIdentifier, const std::string& symbolName);
// The address of the symbol in the shared library (null: the program
// itself), or null when the library does not load or lacks the symbol.
void* LookUpLibrarySymbol(const char* library, const std::string& symbolName);

}  // namespace Detail

template <class Signature>
class BundleFunction;

template <class R, class... A>
class BundleFunction<R(A...)> {
public:
    BundleFunction(const std::string& bundleIdentifier, const std::string& functionName)
        : mBundleIdentifier(bundleIdentifier), mFunctionName(functionName)
    {
    }
    BundleFunction(const BundleFunction&) = delete;
    BundleFunction& operator=(const BundleFunction&) = delete;

    // Looks the function up first; answers whether it is there.
    bool IsAvailable()
    {
        Load(mBundleIdentifier, mFunctionName);
        return !mFunction.empty();
    }

    // Calls the function; a missing one raises boost::bad_function_call
    // ("call to empty boost::function") at every call.
    R operator()(A... arguments)
    {
        Load(mBundleIdentifier, mFunctionName);
        return mFunction(std::forward<A>(arguments)...);
    }

    // The look-up, done once whether it finds the function or not.
    void Load(const std::string& bundleIdentifier, const std::string& functionName)
    {
        if (mLoaded) return;
        if (void* address = Detail::LookUpBundleSymbol(bundleIdentifier, functionName)) {
            mFunction = reinterpret_cast<R (*)(A...)>(address);
        }
        mLoaded = true;
    }

private:
    // Empty until loaded, and afterwards when the function is missing.
    boost::function<R(A...)> mFunction;
    std::string mBundleIdentifier;
    std::string mFunctionName;
    bool mLoaded = false;
};

// A constant that a library exports, read at every access through the
// address found at the first successful look-up. A missing one fails the
// assertion "dataPtr" at every read.
template <class T>
class BundleData {
public:
    BundleData(const std::string& bundleIdentifier, const std::string& symbolName)
        : mBundleIdentifier(bundleIdentifier), mSymbolName(symbolName)
    {
    }
    BundleData(const BundleData&) = delete;
    BundleData& operator=(const BundleData&) = delete;

    operator T()
    {
        if (!mResolved) {
            void* address = Detail::LookUpBundleSymbol(mBundleIdentifier, mSymbolName);
            if (address == nullptr) AssertionFailed("dataPtr", __PRETTY_FUNCTION__, __FILE__, __LINE__);
            mDataPtr = static_cast<T*>(address);
            mResolved = true;
        }
        return *mDataPtr;
    }

private:
    std::string mBundleIdentifier;
    std::string mSymbolName;
    bool mResolved = false;
    T* mDataPtr = nullptr;
};

}  // namespace Utilities
