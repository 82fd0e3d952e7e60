// SPDX-License-Identifier: GPL-3.0-or-later
#include "reliability/HostileSupport.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLoggingCategory>
#include <QRegularExpression>

#include <atomic>
#include <chrono>
#include <cstring>
#include <exception>
#include <iostream>
#include <thread>

#include <csignal>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

namespace hostile {

namespace {

// Bytes that mean something to one parser or another.
constexpr char kSpecial[] = {'\0', '"',    '\'',   ',',    ';',    '\n',  '\r', '\\',
                             '/',  ' ',    '.',    '-',    '0',    '9',   'e',  'S',
                             'N',  '\x7f', '\x80', '\xC3', '\xFF', '\xEF'};

} // namespace

QByteArray Mutator::mutate(const QByteArray& sample, const std::vector<QByteArray>& tokens,
                           const std::vector<QByteArray>& others) {
    // The sample is copied, so the caller's bytes stay as they were; every random choice comes
    // from rng_, so one seed repeats the same sequence of mutated inputs.
    QByteArray bytes = sample;
    // below(4) gives 0 to 3, so each call makes one to four changes.
    const int changes = 1 + below(4);
    for (int i = 0; i < changes; ++i)
        mutateOnce(bytes, tokens, others);
    return bytes;
}

void Mutator::mutateOnce(QByteArray& bytes, const std::vector<QByteArray>& tokens,
                         const std::vector<QByteArray>& others) {
    const int size = static_cast<int>(bytes.size());
    // The position runs from 0 to size inclusive. Cases that overwrite, flip or delete a byte use
    // at % size to stay inside the bytes.
    const int at = below(size + 1);
    const auto randomByte = [this] {
        // Half the time the byte comes from the kSpecial table and otherwise it is any of the 256
        // values.
        return chance(50) ? kSpecial[below(sizeof kSpecial)] : static_cast<char>(below(256));
    };
    const auto token = [&]() -> QByteArray {
        // When tokens are given, 70% of the picks are one of them. Otherwise a run of one to eight
        // random bytes is built.
        if (!tokens.empty() && chance(70)) return tokens[below(static_cast<int>(tokens.size()))];
        QByteArray random;
        for (int k = 1 + below(8); k > 0; --k)
            random += randomByte();
        return random;
    };
    // An empty input allows only the three inserting cases. Every other case takes a modulo or a
    // range of size, which needs at least one byte.
    switch (below(size == 0 ? 3 : 10)) {
    case 0: // a run of bytes inserted
        bytes.insert(at, token());
        return;
    case 1: // a huge run: a field, a line or a name far beyond any real one
        // Only one pick in five of this case inserts anything. The run is 1000 to 70999 copies of
        // a single byte.
        if (chance(20)) bytes.insert(at, QByteArray(1000 + below(70000), randomByte()));
        return;
    case 2: // a piece of another sample
        if (!others.empty()) {
            const QByteArray& other = others[below(static_cast<int>(others.size()))];
            // For an empty other sample below(0) is 0, and the slice taken is empty.
            const int from = below(static_cast<int>(other.size()));
            bytes.insert(at, other.mid(from, 1 + below(200)));
        }
        return;
    case 3:
        // Flips exactly one of the eight bits of one byte.
        bytes[at % size] = static_cast<char>(bytes[at % size] ^ (1 << below(8)));
        return;
    case 4:
        bytes[at % size] = randomByte();
        return;
    case 5:
        // Deletes 1 to 64 bytes starting inside the data, never more than the whole size.
        bytes.remove(at % size, 1 + below(std::min(size, 64)));
        return;
    case 6:
        // With at equal to size, nothing is cut.
        bytes.truncate(at);
        return;
    case 7: { // a range repeated, as a disk that wrote a block twice
        const int from = below(size);
        // The length is kept within the bytes left after from. For size 10 and from 7, it is 1 to
        // 3 bytes.
        const QByteArray piece = bytes.mid(from, 1 + below(std::min(size - from, 4096)));
        bytes.insert(below(size + 1), piece);
        return;
    }
    case 8: // a run replaced by a word
        // The replaced run never passes the end. For size 5 and at 3 it is 1 or 2 bytes.
        bytes.replace(at % size, 1 + below(std::min(size - at % size, 12)), token());
        return;
    default: { // two ranges swapped
        const int a = below(size), b = below(size);
        // n fits after the later start, so both slices are n bytes long. For size 10, a = 2 and b
        // = 5, n is 1 to 5. The two ranges may overlap.
        const int n = 1 + below(std::min(64, size - std::max(a, b)));
        const QByteArray first = bytes.mid(a, n), second = bytes.mid(b, n);
        bytes.replace(a, n, second);
        bytes.replace(b, n, first);
        return;
    }
    }
}

// Lives in memory shared with the child, so it outlives a crash.
struct SharedState {
    // Stays -1 until the first begin(). The parent starts from -2 so that it sees a change at
    // once.
    std::atomic<int> current{-1};
    std::atomic<int> tried{0};
    std::atomic<int> taken{0};
    std::atomic<int> failures{0};
    std::atomic<std::size_t> used{0};
    // A fixed 64 KiB of failure lines. Once it is full, later lines are cut or dropped.
    char text[64 * 1024];
};

struct TrialAccess {
    // Valid only after attach(). A Trial that runRunIsolated did not attach has no state.
    static SharedState& state(Trial& t) { return *static_cast<SharedState*>(t.shared_); }
    static void attach(Trial& t, SharedState* s) { t.shared_ = s; }
};

void Trial::begin(int index) {
    SharedState& s = TrialAccess::state(*this);
    s.current = index;
    ++s.tried;
}

void Trial::fail(const QString& what) {
    SharedState& s = TrialAccess::state(*this);
    ++s.failures;
    const QByteArray line =
        QStringLiteral("entrada %1: %2\n").arg(s.current.load()).arg(what.left(600)).toUtf8();
    const std::size_t used = s.used;
    // Copies only what still fits in text. used grows to at most sizeof text.
    const std::size_t n = std::min<std::size_t>(line.size(), sizeof s.text - used);
    std::memcpy(s.text + used, line.constData(), n);
    s.used = used + n;
}

void Trial::taken() {
    ++TrialAccess::state(*this).taken;
}

TrialResult runIsolated(int stallSeconds, const std::function<void(Trial&)>& body) {
    // An anonymous shared mapping made before fork stays visible to the parent after the child
    // writes to it or dies.
    void* memory = ::mmap(nullptr, sizeof(SharedState), PROT_READ | PROT_WRITE,
                          MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) return {0, 0, {QStringLiteral("mmap failed")}};
    auto* state = new (memory) SharedState;
    // Flushed before fork, so text still buffered is not written once by each process.
    std::cout.flush();
    std::cerr.flush();
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Every refusal is checked by the test; the engine's log of each would drown the output.
        QLoggingCategory::setFilterRules(QStringLiteral("tramvel.*=false"));
        Trial trial;
        TrialAccess::attach(trial, state);
        try {
            body(trial);
        } catch (const std::exception& e) {
            trial.fail(QStringLiteral("excepción no esperada: ") + QString::fromUtf8(e.what()));
        } catch (...) {
            trial.fail(QStringLiteral("excepción no esperada"));
        }
        ::_exit(0);
    }
    TrialResult result;
    if (pid < 0) {
        result.failures << QStringLiteral("fork failed");
    } else {
        using Clock = std::chrono::steady_clock;
        int lastIndex = -2;
        auto lastChange = Clock::now();
        int status = 0;
        for (;;) {
            // Polls every 10 ms without blocking, so the watchdog below can run between polls.
            if (::waitpid(pid, &status, WNOHANG) == pid) break;
            if (state->current != lastIndex) {
                lastIndex = state->current;
                lastChange = Clock::now();
            } else if (Clock::now() - lastChange > std::chrono::seconds(stallSeconds)) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
                result.failures << QStringLiteral("entrada %1: sin respuesta tras %2 s")
                                       .arg(lastIndex)
                                       .arg(stallSeconds);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // Checked only when no hang was reported. A signal or a nonzero exit is blamed on the last
        // input begun.
        if (result.failures.isEmpty() && !(WIFEXITED(status) && WEXITSTATUS(status) == 0))
            result.failures << QStringLiteral("entrada %1: el proceso terminó con %2 %3")
                                   .arg(state->current.load())
                                   .arg(WIFSIGNALED(status) ? "la señal" : "el estado")
                                   .arg(WIFSIGNALED(status) ? WTERMSIG(status)
                                                            : WEXITSTATUS(status));
    }
    result.tried = state->tried;
    result.taken = state->taken;
    const QString text = QString::fromUtf8(state->text, static_cast<qsizetype>(state->used));
    // The child's own lines come after the parent's crash or hang line.
    result.failures += text.split(u'\n', Qt::SkipEmptyParts);
    // The destructor runs on the placement-new object before the mapping is released.
    state->~SharedState();
    ::munmap(memory, sizeof(SharedState));
    return result;
}

void expectNoFailures(const char* target, const TrialResult& result) {
    std::cout << "[ hostile ] " << target << ": " << result.tried << " inputs tried, "
              << result.taken << " taken, " << result.failures.size() << " failures" << std::endl;
    for (const QString& f : result.failures)
        ADD_FAILURE() << target << ": " << f.toStdString();
}

bool isSpanishRefusal(const QString& message) {
    // Blank text fails. So does any English fragment below, matched case-insensitively, and any
    // "error N del" text.
    if (message.trimmed().isEmpty()) return false;
    // What the engine, libzip or the C library say when their words leak through.
    static const char* const kEnglish[] = {
        "constraint failed", "datatype mismatch", "syntax error",
        "no such ",          "unable to",         "not an error",
        "out of memory",     "malformed",         "file is not a database",
        "disk I/O",          "Permission denied", "No such file",
        "No space left",     "Invalid argument",  "unknown error",
        "Zip archive",       "Not a zip",         "std::",
        "basic_string"};
    for (const char* e : kEnglish)
        if (message.contains(QLatin1String(e), Qt::CaseInsensitive)) return false;
    // A bare error number tells the user nothing.
    static const QRegularExpression number(QStringLiteral("error -?[0-9]+ del"));
    return !number.match(message).hasMatch();
}

QByteArray directoryDigest(const QString& dir) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QStringList paths;
    QDirIterator it(dir,
                    QDir::Files | QDir::Hidden | QDir::System | QDir::Dirs | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        paths << it.next();
    // Sorting makes the digest independent of the order the iterator returns entries in. Folders
    // are listed too, so an empty folder still counts.
    paths.sort();
    for (const QString& p : paths) {
        hash.addData(QDir(dir).relativeFilePath(p).toUtf8());
        // A NUL separates the name from the contents, so a name and its bytes cannot run into the
        // next entry.
        hash.addData(QByteArrayView("\0", 1));
        hash.addData(readFile(p));
    }
    return hash.result();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    // If the file cannot be opened, nothing is written and nothing is reported.
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes);
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    // An unreadable file reads as empty, the same as a file that really is empty.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace hostile
