// SharedBuffer: a byte buffer shared between a stream and its continuations
// (copies share one vector). Shrinking and erasing keep the storage: only
// the slack at the physical end changes, so the next growth neither
// allocates nor fills (a socket reads into the slack, and erasing what was
// consumed moves only the bytes still held, not the slack behind them).
// A buffer that another holder keeps must not be written: a write through
// one copy changes what every copy holds.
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
    // Whether another copy holds the same storage.
    bool shared() const { return mVector.use_count() > 1; }
    // Bytes that fit after the held ones without growing the storage.
    size_t room() const { return mSlack; }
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

    // Removes [first, last); the bytes after it move down and the slack
    // grows by what was removed.
    void erase(const_iterator first, const_iterator last)
    {
        T* to = data() + (first - begin());
        std::copy(last, end(), to);  // moves down: the ranges may overlap
        mSlack += size_t(last - first);
    }

    // Room for `count` bytes after the held ones, where a caller may place
    // the bytes of its next append (which then copies nothing). Growing
    // fills the new room once; later rounds reuse it. Valid until the
    // buffer next changes.
    T* reserve(size_t count)
    {
        const size_t held = size();
        if (count > mSlack) {
            mVector->resize(held + count);
            mSlack = count;
        }
        return data() + held;
    }

    // The bytes go into the slack when they fit, else after the held bytes
    // with no filling first. Bytes already placed where they go (through
    // reserve) are taken as they stand.
    void append(const T* bytes, size_t count)
    {
        const size_t old = size();
        if (count <= mSlack && bytes == data() + old) {
            mSlack -= count;
            return;
        }
        if (count <= mSlack) {
            std::copy(bytes, bytes + count, data() + old);
            mSlack -= count;
            return;
        }
        mVector->resize(old);
        mSlack = 0;
        mVector->insert(mVector->end(), bytes, bytes + count);
    }

private:
    std::shared_ptr<std::vector<T>> mVector;
    size_t mSlack = 0;
};
