// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMap>
#include <QStringList>
#include <QTextStream>

#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <utility>

namespace admin {

// A wrong command line; the message is followed by the usage text.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The words of a command line: positional words (the command first) and "--name value"
// options; the names listed in `flags` take no value.
struct Arguments {
    Arguments(const QStringList& args, const QStringList& flags);
    // The value of --dir, else the directory of the registered alias.
    QString dir() const;
    // The value of an option; the last one when it was given more than once.
    std::optional<QString> option(const QString& name) const;
    // Every value of a repeatable option, in the order given.
    QStringList values(const QString& name) const;
    bool flag(const QString& name) const { return options.contains(name); }

    QStringList positional;
    QMultiMap<QString, QString> options;
};

struct Command {
    // Writes results to `out` and may write notes to `err`; returns the exit status.
    std::function<int(const Arguments&, QTextStream& out, QTextStream& err)> run;
    QStringList flags;
    const char* usage; // usage lines, each ending in "\n"; the options named there are the
                       // ones the command takes
    const char* description = nullptr; // what it does, for --help
};

// The options a command takes: every "--name" its usage lines name.
QStringList acceptedOptions(const Command& command);
// `tramvel-admin --help`: every command of the registry with what it does.
QString helpText();
// `tramvel-admin COMANDO --help`.
QString commandHelp(const QString& name, const Command& command);

// The commands of each subsystem live in their own admin/*.cpp file and register themselves
// with a namespace-scope Registration object.
std::map<QString, Command>& registry();

struct Registration {
    Registration(const QString& name, Command command) {
        registry().emplace(name, std::move(command));
    }
};

// The option every command takes: the engine's own words and the statement of a failure go
// to standard error beside the Spanish message, instead of to the log file.
inline constexpr const char* kDetailOption = "--detalle";
// Removes every kDetailOption from `args`; true when there was one.
bool takeDetailOption(QStringList& args);

// Runs one command line of tramvel-admin; returns the exit status. Results go to `out`,
// Spanish messages to `err`.
int run(const QStringList& args, QTextStream& out, QTextStream& err);

} // namespace admin
