// Validators: the predicates that decide whether a value read from one of a
// preference's storages may be used. A preference holds one of them with its
// constants bound, as a boost::function<bool(T)>:
//     boost::bind(InRange<short>, _1, 0, 32767)
//     boost::bind(IsOneOf<int>, _1, 0, 1)
//     boost::bind(AlwaysValid)            (bound without a placeholder)
//     boost::bind(Utilities::IsAvailableTextEncoding, _1)
// Comparisons are made in the function's own type, so the constants of a
// short validator are cut to 16 bits, and a short validator also serves an
// unsigned short preference by the value's 16 bits.
#pragma once

#include "core/text_encoding.h"

#include <boost/bind/bind.hpp>
#include <boost/function.hpp>

inline bool AlwaysValid()
{
    return true;
}

template <class T>
bool InRange(T value, T lowest, T highest)
{
    return !(value < lowest) && !(highest < value);
}

template <class T>
bool IsOneOf(T value, T a, T b)
{
    return value == a || value == b;
}

template <class T>
bool IsOneOf(T value, T a, T b, T c)
{
    return value == a || value == b || value == c;
}

template <class T>
bool IsOneOf(T value, T a, T b, T c, T d)
{
    return value == a || value == b || value == c || value == d;
}

template <class T>
bool IsOneOf(T value, T a, T b, T c, T d, T e)
{
    return value == a || value == b || value == c || value == d || value == e;
}

template <class T>
bool IsOneOf(T value, T a, T b, T c, T d, T e, T f)
{
    return value == a || value == b || value == c || value == d || value == e || value == f;
}

template <class T>
bool IsOneOf(T value, T a, T b, T c, T d, T e, T f, T g)
{
    return value == a || value == b || value == c || value == d || value == e || value == f || value == g;
}

template <class T>
bool IsOneOf(T value, T a, T b, T c, T d, T e, T f, T g, T h)
{
    return value == a || value == b || value == c || value == d || value == e || value == f || value == g ||
           value == h;
}
