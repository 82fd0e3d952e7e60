// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "admin/AdminCommands.h"
#include "ports/Clock.h"
#include "ports/Dialogs.h"
#include "store/EngineConfig.h"
#include "store/TDModulo.h"

#include <QJsonArray>
#include <QTemporaryDir>

#include <memory>
#include <stdexcept>

namespace admin {

// Records every message the rules show, answering OK, so that they can be printed.
class RecordingDialogs : public ports::Dialogs {
public:
    Answer message(const QString& caption, const QString& text, Buttons) override;
    void error(const QString& text) override;
    void beep() override {}
    void notice(ports::Notice which) override;
    bool confirm(ports::Confirmation) override { return true; }

    QJsonArray shown;
    QString last;
};

// A value or a step refused by a rule: the message goes to stderr.
class Refused : public std::runtime_error {
public:
    explicit Refused(const QString& text) : std::runtime_error(text.toStdString()) {}
};

// The options of an operation in the order a user fills the entry screen, with the field
// each one types.
struct Input {
    const char* option;
    const char* field;
};
extern const Input kInputs[9];

QDate parseDate(const QString& text);

// The data module over --dir through an alias of this run only, with today fixed by --hoy.
struct OperationModule {
    explicit OperationModule(const Arguments& a);

    QTemporaryDir configDir;
    ports::FixedClock clock;
    RecordingDialogs dialogs;
    std::unique_ptr<store::TDModulo> dm;
};

// Types `text` into a field of the scratch operation; a refusal becomes Refused with the
// rule's message.
void typeInto(store::TDModulo& dm, RecordingDialogs& dialogs, const char* field,
              const QString& text);
// The entry screen's numeric fields take no sign and only as many digits as their format has
// places for ("##,###,###,##0.00": eleven before the point, two after); a typed option beyond
// them (1e20, -1) is refused naming its field, as the field itself would refuse it.
void checkWithinFormat(const store::TableDef& table, const char* field, const QString& text);
// The entry screen offers only the acts in force at the operation's date and the known
// vehicle types; a code outside them would silently compute no tax.
void checkOffered(const store::TDModulo& dm, const char* field, const QString& code);

} // namespace admin
