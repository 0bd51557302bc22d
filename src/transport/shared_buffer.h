// SharedBuffer: a byte buffer shared between a stream and its continuations
// (copies share one vector). Shrinking keeps the storage: only the slack at
// the physical end changes, so the next growth allocates nothing.
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

template <class T>
class SharedBuffer {
public:
    using const_iterator = const T*;

    explicit SharedBuffer(size_t size = 0) : mVector(std::make_shared<std::vector<T>>(size)) {}

    size_t size() const { return mVector->size() - mSlack; }
    bool empty() const { return size() == 0; }
    T* data() { return mVector->data(); }
    const T* data() const { return mVector->data(); }
    const_iterator begin() const { return mVector->data(); }
    const_iterator end() const { return mVector->data() + size(); }

    void resize(size_t n)
    {
        if (n >= mVector->size()) {
            mVector->resize(n);
            mSlack = 0;
        } else {
            mSlack = mVector->size() - n;
        }
    }

    // Removes [first, last); what follows, up to the physical end, moves down.
    void erase(const_iterator first, const_iterator last)
    {
        auto base = mVector->begin();
        mVector->erase(base + (first - begin()), base + (last - begin()));
    }

    void append(const T* bytes, size_t count)
    {
        const size_t old = size();
        resize(old + count);
        std::copy(bytes, bytes + count, data() + old);
    }

private:
    std::shared_ptr<std::vector<T>> mVector;
    size_t mSlack = 0;
};
