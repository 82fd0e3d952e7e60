// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the hostile-input and full-disk tests share: a seeded mutator of valid samples, a run
// of many inputs in a forked child that reports a crash or a hang as a failure naming the
// input, and the checks every refusal must pass.

#include "fixtures/Sanitizer.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <random>
#include <vector>

namespace hostile {

using fixtures::rounds;

// Spoils valid samples the way broken tools and disks do: bytes flipped, inserted, deleted
// and duplicated, the text cut short, pieces of other samples spliced in, and words that
// parsers choke on dropped in. The same seed gives the same inputs.
class Mutator {
public:
    explicit Mutator(std::uint32_t seed) : rng_(seed) {}

    // One to four changes to `sample`. `tokens` are inserted or replace a run of bytes;
    // `others` are spliced in.
    QByteArray mutate(const QByteArray& sample, const std::vector<QByteArray>& tokens = {},
                      const std::vector<QByteArray>& others = {});

    int below(int n) { return n <= 0 ? 0 : std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    bool chance(int percent) { return below(100) < percent; }
    std::mt19937& engine() { return rng_; }

private:
    void mutateOnce(QByteArray& bytes, const std::vector<QByteArray>& tokens,
                    const std::vector<QByteArray>& others);
    std::mt19937 rng_;
};

// The inputs a run tried and what went wrong, kept where the parent reads them even when
// the child dies.
class Trial {
public:
    // Marks the start of input `index` (the one a crash or a hang is blamed on).
    void begin(int index);
    void fail(const QString& what);
    // Counts an input that was taken as valid rather than refused.
    void taken();

private:
    friend struct TrialAccess;
    void* shared_ = nullptr;
};

struct TrialResult {
    int tried = 0;
    int taken = 0;
    QStringList failures; // each names its input
};

// Runs `body` in a forked child. The child is killed when an input takes longer than
// `stallSeconds`; a crash, a hang or an exception that escapes are failures of the input
// being tried.
TrialResult runIsolated(int stallSeconds, const std::function<void(Trial&)>& body);

// Fails the test once for each failure and prints how many inputs `target` tried.
void expectNoFailures(const char* target, const TrialResult& result);

// A refusal the user can read: some text, and none of the engine's or the system's English.
bool isSpanishRefusal(const QString& message);

// SHA-256 over the names and bytes of every file in `dir` and its folders.
QByteArray directoryDigest(const QString& dir);

void writeFile(const QString& path, const QByteArray& bytes);
QByteArray readFile(const QString& path);

} // namespace hostile
