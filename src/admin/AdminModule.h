// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the commands that work on the database share: the data module over the command's
// directory, answered by nobody at the keyboard, and the reading of the common options.
#include "admin/AdminCommands.h"
#include "declarations/ExportWriters.h"
#include "ports/Dialogs.h"
#include "store/EngineConfig.h"
#include "store/EngineError.h"
#include "store/TDModulo.h"

#include <QDir>
#include <QTemporaryDir>

#include <memory>

namespace admin {

// Answers every question as nobody at the keyboard would: No to questions, OK to the rest,
// keeping the last text shown so that it can be told on standard error. A diskette request
// is answered by putting a blank simulated diskette into the drive.
class UnattendedDialogs : public ports::Dialogs {
public:
    Answer message(const QString& caption, const QString& text, Buttons buttons) override {
        last = text;
        if (diskettes && caption.startsWith(QString::fromUtf8(declarations::kDisketteCaption))) {
            diskettes->insertBlank();
            return Answer::Ok;
        }
        return buttons == Buttons::YesNo ? Answer::No : Answer::Ok;
    }
    void error(const QString& text) override { last = text; }
    void beep() override {}
    void notice(ports::Notice which) override { last = noticeText(which); }
    bool confirm(ports::Confirmation) override { return false; }

    static QString noticeText(ports::Notice which) {
        switch (which) {
        case ports::Notice::MDeclaracion_Repetida:
            return QStringLiteral("La Declaración Jurada Mensual que Desea Incorporar ya se "
                                  "Encuentra en la Base de Datos. Verifique Por Favor.");
        default:
            return QString::fromLatin1(ports::noticeName(which));
        }
    }

    QString last;
    declarations::SimulatedDiskettes* diskettes = nullptr;
};

// The data module over `dir` through an alias registered for this run only, in
// `configDir`; when the tables do not open, throws with the last thing `dialogs` was told
// (`lastMessage`).
std::unique_ptr<store::TDModulo> openDataModule(const QString& dir, const QTemporaryDir& configDir,
                                                ports::Dialogs& dialogs,
                                                const QString& lastMessage);

// The data module over the command's directory, through an alias of this run only.
struct AdminModule {
    QTemporaryDir configDir;
    UnattendedDialogs dialogs;
    std::unique_ptr<store::TDModulo> dm;

    explicit AdminModule(const Arguments& a)
        : dm(openDataModule(a.dir(), configDir, dialogs, dialogs.last)) {
        if (dm->TAgentes->isEmpty())
            throw store::EngineError(
                QStringLiteral("No hay agente registrado en la base de datos."));
        dm->TAgentes->first();
    }
};

int requiredInt(const Arguments& a, const char* name);
QString required(const Arguments& a, const char* name);

} // namespace admin
