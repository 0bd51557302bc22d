// A shared pointer that is never empty: building one from an empty pointer is
// a failed assertion. Copies share the object; a required pointer to a const
// object is made from a required pointer to the same type.
#pragma once

#include "core/assertion.h"

#include <boost/shared_ptr.hpp>

#include <type_traits>
#include <utility>

namespace Utilities {

template <class T>
class required_ptr {
public:
    required_ptr(boost::shared_ptr<T> pointer) : mPointer(std::move(pointer))
    {
        if (!mPointer) {
            AssertionFailed("boost::shared_ptr<T>::get()", __func__, __FILE__, __LINE__);
        }
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*> && !std::is_same_v<T, U>>>
    required_ptr(boost::shared_ptr<U> pointer) : required_ptr(boost::shared_ptr<T>(std::move(pointer)))
    {
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    required_ptr(const required_ptr<U>& other) : mPointer(other.get_shared())
    {
    }

    T& operator*() const { return *mPointer; }
    T* operator->() const { return mPointer.get(); }
    T* get() const { return mPointer.get(); }
    const boost::shared_ptr<T>& get_shared() const { return mPointer; }
    operator boost::shared_ptr<T>() const { return mPointer; }
    template <class U, class = std::enable_if_t<std::is_convertible_v<T*, U*> && !std::is_same_v<T, U>>>
    operator boost::shared_ptr<U>() const
    {
        return mPointer;
    }

private:
    boost::shared_ptr<T> mPointer;
};

}  // namespace Utilities
