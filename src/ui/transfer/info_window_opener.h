// How a transfer window's Get Info reaches the Get Info windows, whose
// library sits above this one: start-up installs the opener; without one
// the later-window services are asked.
#pragma once

#include <functional>
#include <set>
#include <utility>

struct TransferWindow;

// `rows` are listing indexes (1-based).
using InfoWindowOpener = std::function<void(TransferWindow*, const std::set<int>&)>;

inline InfoWindowOpener& InstalledInfoWindowOpener()
{
    static InfoWindowOpener opener;
    return opener;
}
inline void InstallInfoWindowOpener(InfoWindowOpener opener)
{
    InstalledInfoWindowOpener() = std::move(opener);
}
