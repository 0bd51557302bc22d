// What the side-by-side benchmarks share: shell quoting, SHA-256 of a file,
// random test files, the CPU time of this process, its children or another
// running process, and the rounds that run every client in turn and print
// medians side by side.
#pragma once

#include "support/test_home.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace peer_bench {

// The text as one shell word.
inline std::string Quote(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Words for a shell command line, each quoted and followed by a blank.
inline std::string QuotedWords(const std::vector<std::string>& words)
{
    std::string line;
    for (const std::string& word : words) line += Quote(word) + " ";
    return line;
}

// Every ssh-based client of an SFTP row runs with one cipher and one key
// exchange, named in the row's title, so that a row compares the clients and
// not the crypto ssh picks by default. The key exchange is the one curl's
// libssh2 uses (it has no post-quantum one); its cipher stays its own, and
// its rows say so.
inline constexpr const char* kSshCipher = "aes128-gcm@openssh.com";
inline constexpr const char* kSshKeyExchange = "curve25519-sha256";

inline std::vector<std::string> WithSshCrypto(std::vector<std::string> options)
{
    options.insert(options.end(), {"-c", kSshCipher, "-o", std::string("KexAlgorithms=") + kSshKeyExchange});
    return options;
}

inline std::string SshCryptoLabel() { return std::string(kSshCipher) + ", " + kSshKeyExchange; }

inline std::string Sha256(const std::filesystem::path& file)
{
    return test_support::RunCommand("sha256sum " + Quote(file.string()) + " | cut -d' ' -f1").output;
}

// `size` random bytes from `seed`. The first word is fixed so that no
// decoder takes the data for one of its formats.
inline void WriteRandomFile(const std::filesystem::path& path, size_t size, unsigned seed)
{
    std::mt19937_64 generator(seed);
    std::vector<uint64_t> block(1 << 17);
    std::ofstream out(path, std::ios::binary);
    for (size_t written = 0; written < size;) {
        for (auto& word : block) word = generator();
        if (written == 0) block[0] = 0x7878787878787878ull;
        const size_t n = std::min(size - written, block.size() * sizeof(uint64_t));
        out.write(reinterpret_cast<const char*>(block.data()), std::streamsize(n));
        written += n;
    }
}

// User and system time of this process (RUSAGE_SELF) or of its reaped
// children (RUSAGE_CHILDREN).
inline double CpuSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// User and system time of a running process, from /proc.
inline double ProcessCpuSeconds(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    const std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    long long utime = 0, stime = 0;
    for (int index = 3; fields >> field; ++index) {
        if (index == 14) utime = std::stoll(field);
        if (index == 15) {
            stime = std::stoll(field);
            break;
        }
    }
    return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

// One run of one client: its wall time, its CPU seconds (with its helper
// processes) and whether the run succeeded (the client's own outcome and
// the digest of the copy it made).
struct Sample {
    double seconds = 0;
    double cpu = 0;
    bool ok = false;
};

struct Samples {
    std::vector<Sample> runs;

    static double Median(std::vector<double> values)
    {
        if (values.empty()) return 0;
        std::sort(values.begin(), values.end());
        const size_t middle = values.size() / 2;
        return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
    }
    // Over the successful runs only; 0 when none succeeded.
    double MedianSeconds() const { return Median(Successful(&Sample::seconds)); }
    double MedianCpu() const { return Median(Successful(&Sample::cpu)); }
    double BestSeconds() const
    {
        const auto values = Successful(&Sample::seconds);
        return values.empty() ? 0 : *std::min_element(values.begin(), values.end());
    }
    int Failures() const
    {
        return int(std::count_if(runs.begin(), runs.end(), [](const Sample& run) { return !run.ok; }));
    }

private:
    std::vector<double> Successful(double Sample::*field) const
    {
        std::vector<double> values;
        for (const Sample& run : runs)
            if (run.ok) values.push_back(run.*field);
        return values;
    }
};

// Times `run` (which says whether it succeeded); the CPU is what `cpu`
// reads before and after.
inline Sample Timed(const std::function<bool()>& run, const std::function<double()>& cpu)
{
    const double cpuBefore = cpu();
    const auto start = std::chrono::steady_clock::now();
    Sample sample;
    sample.ok = run();
    sample.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    sample.cpu = cpu() - cpuBefore;
    return sample;
}

// A client's command line, with the CPU of the command and every process
// it waited for (lftp's ssh child, sftp's ssh); ok when it exits with 0 and
// `check` (the copy's digest, say) holds.
inline Sample TimedCommand(const std::string& commandLine, const std::function<bool()>& check)
{
    Sample sample = Timed([&] { return test_support::RunCommand(commandLine + " >/dev/null 2>&1").status == 0; },
                          [] { return CpuSeconds(RUSAGE_CHILDREN); });
    sample.ok = sample.ok && check();
    return sample;
}

struct Client {
    std::string name;
    std::function<void()> prepare;  // outside the measurement (removes the previous copy)
    std::function<Sample()> run;
};

// `rounds` rounds of every client; round r starts with client r (mod the
// count), so that no client always runs first or last on a shared machine.
// With LUDRA_BENCH_CLIENT set, only the clients whose names start with it
// run (to profile one of them); the others show no runs.
inline std::vector<Samples> RunRounds(const std::vector<Client>& clients, int rounds)
{
    const char* only = std::getenv("LUDRA_BENCH_CLIENT");
    std::vector<Samples> samples(clients.size());
    for (int round = 0; round < rounds; ++round) {
        for (size_t i = 0; i < clients.size(); ++i) {
            const size_t index = (size_t(round) + i) % clients.size();
            if (only != nullptr && clients[index].name.rfind(only, 0) != 0) continue;
            if (clients[index].prepare) clients[index].prepare();
            samples[index].runs.push_back(clients[index].run());
        }
    }
    return samples;
}

// Prints one workload: for every client the median and best rate, the
// median time, the median CPU seconds per GiB (per run when `bytes` is 0)
// and its failed runs; then every run's time in order; then Ludra's (the
// first client's) ratios to the best peer by median. `amount` is what one
// run moves (bytes, or files with `unit` "files/s").
inline void PrintTable(const std::string& workload, const std::string& timing, const std::vector<Client>& clients,
                       const std::vector<Samples>& samples, double amount, double bytes, const char* unit = "MB/s")
{
    const bool perByte = std::string(unit) == "MB/s";
    auto rate = [&](double seconds) { return seconds > 0 ? (perByte ? amount / 1e6 : amount) / seconds : 0.0; };
    const double gib = bytes / double(1u << 30);
    printf("%s (%zu runs each, rotating order; %s)\n", workload.c_str(), samples.empty() ? 0 : samples[0].runs.size(),
           timing.c_str());
    printf("  %-22s %12s %12s %10s %12s %7s\n", "client", (std::string("median ") + unit).c_str(),
           (std::string("best ") + unit).c_str(), "median s", gib > 0 ? "CPU s/GiB" : "CPU s", "failed");
    double bestPeer = 0, leastPeerCpu = 0;
    for (size_t i = 0; i < clients.size(); ++i) {
        const Samples& s = samples[i];
        printf("  %-22s %12.1f %12.1f %10.3f %12.2f %7d\n", clients[i].name.c_str(), rate(s.MedianSeconds()),
               rate(s.BestSeconds()), s.MedianSeconds(), gib > 0 ? s.MedianCpu() / gib : s.MedianCpu(),
               s.Failures());
        if (i == 0 || s.MedianSeconds() <= 0) continue;
        if (bestPeer == 0 || s.MedianSeconds() < bestPeer) bestPeer = s.MedianSeconds();
        if (leastPeerCpu == 0 || s.MedianCpu() < leastPeerCpu) leastPeerCpu = s.MedianCpu();
    }
    for (size_t i = 0; i < clients.size(); ++i) {
        if (samples[i].runs.empty()) continue;
        printf("  %-22s runs (s):", clients[i].name.c_str());
        for (const Sample& run : samples[i].runs) printf(run.ok ? " %.3f" : " %.3f(failed)", run.seconds);
        printf("\n");
    }
    const Samples& ludra = samples[0];
    if (ludra.MedianSeconds() > 0 && bestPeer > 0) {
        printf("  ratio %s / best peer: speed %.2f, CPU %.2f\n", clients[0].name.c_str(),
               bestPeer / ludra.MedianSeconds(), leastPeerCpu > 0 ? ludra.MedianCpu() / leastPeerCpu : 0.0);
        for (size_t i = 1; i < clients.size(); ++i) {
            if (samples[i].MedianSeconds() <= 0) continue;
            printf("    vs %-20s speed %.2f, CPU %.2f\n", clients[i].name.c_str(),
                   samples[i].MedianSeconds() / ludra.MedianSeconds(),
                   samples[i].MedianCpu() > 0 ? ludra.MedianCpu() / samples[i].MedianCpu() : 0.0);
        }
    }
    fflush(stdout);
}

}  // namespace peer_bench
