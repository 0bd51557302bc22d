// A CStream whose received bytes the test hands over piece by piece, and
// which records what is written and how often the owner is woken.
#pragma once

#include "transport/stream.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace transport_test {

class ScriptedStream : public CStream {
public:
    std::deque<std::string> arrivals;  // each Read takes from the first
    std::vector<std::string> writes;
    std::vector<int64_t> readSizes;    // the count asked of each Read
    int wakes = 0;
    int* disposed = nullptr;

    ScriptedStream() { Init(&Wake, nullptr, this); }
    ~ScriptedStream() override
    {
        if (disposed) ++*disposed;
    }

    DomainError Read(void* destination, int64_t* count) override
    {
        readSizes.push_back(*count);
        if (arrivals.empty()) {
            *count = 0;
            return DomainError();
        }
        std::string& next = arrivals.front();
        const size_t n = std::min(next.size(), static_cast<size_t>(*count));
        std::memcpy(destination, next.data(), n);
        next.erase(0, n);
        if (next.empty()) arrivals.pop_front();
        *count = static_cast<int64_t>(n);
        return DomainError();
    }
    DomainError Write(const void* source, int64_t count) override
    {
        writes.emplace_back(static_cast<const char*>(source), static_cast<size_t>(count));
        return DomainError();
    }
    int32_t WriteBufferSize() override { return 0; }
    DomainError Release() override { return DomainError(); }

private:
    static void Wake(CStream*, void* context) { ++static_cast<ScriptedStream*>(context)->wakes; }
};

}  // namespace transport_test
