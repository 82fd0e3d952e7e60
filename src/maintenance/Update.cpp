// SPDX-License-Identifier: GPL-3.0-or-later
#include "maintenance/Update.h"

#include "maintenance/ArchiveError.h"
#include "maintenance/FileCopy.h"
#include "maintenance/Repair.h"
#include "ports/Dialogs.h"
#include "store/Catalog.h"
#include "store/Database.h"
#include "store/EngineError.h"
#include "store/FileSwap.h"
#include "store/OutsideFile.h"
#include "store/OwnFiles.h"

#include <QDir>
#include <QFileInfo>

#include <map>
#include <memory>

namespace maintenance {

namespace {

using Buttons = ports::Dialogs::Buttons;

// Where a group's files are checked and swapped in from.
constexpr const char* kStaging = ".tramvel-actualizacion";

const QString kMissingStart =
    QStringLiteral("No se Encuentran los Archivos Necesarios para Realizar\rla Actualización de ");
const QString kDiskFault =
    QStringLiteral("Posible Disco Defectuso, intente nuevamente o cambie en disco");

// The name a table's file has in the database directory, or its catalogue name when absent.
QString currentName(const QString& databaseDir, const store::TableDef& def) {
    const QString path = store::TableFiles(databaseDir).pathOf(def);
    return path.isEmpty() ? def.fileName() : QFileInfo(path).fileName();
}

// Swaps the files staged under `names` into the database directory in one journalled step.
void swapStaged(const QString& databaseDir, const StagingFolder& staging,
                const QStringList& names) {
    QStringList oldFiles;
    for (const QString& name : names)
        if (QFileInfo::exists(QDir(databaseDir).filePath(name))) oldFiles << name;
    try {
        store::FileSwap(databaseDir, staging.path()).run(oldFiles, names);
    } catch (const store::EngineError& e) {
        throw ArchiveError(e.message());
    }
}

class Run {
public:
    Run(const UpdateKind& kind, const QString& dir, ports::Dialogs& dialogs,
        const UpdateHooks& hooks)
        : kind_(kind), dir_(dir), dialogs_(dialogs), hooks_(hooks), source_(updateDirectory(dir)) {}

    UpdateStatus run() {
        try {
            store::recoverInterruptedSwap(dir_);
            // Every group is staged and checked first; then the files of all of them are
            // swapped in as one set under one journal, so that a kill leaves every table of
            // the kind old or every one new.
            for (std::size_t g = 0; g < kind_.groups.size(); ++g) {
                if (g > 0 && status_ != UpdateStatus::Done) break;
                stageGroup(kind_.groups[g]);
            }
            // A later group that is missing leaves the earlier ones replaced; one that failed
            // its check or its copy replaces nothing.
            if (status_ != UpdateStatus::CopyFailed && !refused_ && !names_.isEmpty()) swap();
        } catch (const store::EngineError& e) {
            // The tables could not be closed (or an earlier swap not finished): nothing of
            // this group was replaced, and the tables open again below.
            dialogs_.error(e.message());
            status_ = UpdateStatus::FilesMissing;
        }
        staging_.reset();
        if (status_ == UpdateStatus::Done) {
            dialogs_.message(QStringLiteral("Atención"),
                             QStringLiteral("Actualización Realizada con Exito."), Buttons::Ok);
        } else {
            dialogs_.message(QStringLiteral("Atención"),
                             QStringLiteral("No se ha completado la Actualización"), Buttons::Ok);
            if (status_ == UpdateStatus::CopyFailed) putBack();
        }
        try {
            if (hooks_.openAll) hooks_.openAll();
        } catch (const store::EngineError& e) {
            dialogs_.error(e.message());
        }
        return status_;
    }

private:
    void stageGroup(const UpdateGroup& group) {
        std::map<const store::TableDef*, QString> files;
        for (const QString& table : group.tables) {
            const store::TableDef& def = store::tableDef(table);
            const QString path = entryIgnoringCase(source_, def.fileName());
            if (!QFileInfo::exists(path)) {
                dialogs_.message(QStringLiteral("  Error"), kMissingStart + group.missingEnding,
                                 Buttons::Ok);
                status_ = UpdateStatus::FilesMissing;
                return;
            }
            // A fifo would block the copy for ever and a device never end it.
            if (const QString why = store::notRegularReason(path); !why.isEmpty()) {
                refuseFile(QFileInfo(path).fileName(), why + QLatin1Char('.'));
                return;
            }
            files[&def] = path;
        }
        // An update file is read once, into the staging folder under the name its table has
        // here, and what is checked there is what is swapped in; a file that fails changes
        // nothing.
        std::map<const store::TableDef*, QString> staged;
        try {
            if (!staging_)
                staging_ = std::make_unique<StagingFolder>(dir_, QLatin1String(kStaging));
            for (const auto& [def, path] : files) {
                const QString name = currentName(dir_, *def);
                copyFileWhole(path, QDir(staging_->path()).filePath(name));
                staged[def] = QDir(staging_->path()).filePath(name);
            }
        } catch (const ArchiveError&) {
            copyFailed();
            return;
        }
        std::vector<store::OutsideFile> checked;
        for (const auto& [def, path] : staged)
            checked.push_back({path, def});
        try {
            store::verifyOutsideFiles(checked);
        } catch (const store::EngineError& e) {
            // The reason names the staged file; the message names the update's own.
            QString why = e.message();
            why.replace(QDir::toNativeSeparators(staging_->path()) + QDir::separator(), QString());
            QString source = QFileInfo(files.at(staged.begin()->first)).fileName();
            for (const auto& [def, path] : staged)
                if (e.message().contains(QDir::toNativeSeparators(path)))
                    source = QFileInfo(files.at(def)).fileName();
            refuseFile(source, why);
            return;
        }
        for (const auto& [def, path] : staged)
            names_ << QFileInfo(path).fileName();
    }

    void refuseFile(const QString& name, const QString& why) {
        dialogs_.message(QStringLiteral("  Error"),
                         QStringLiteral("El archivo %1 de la actualización no se puede "
                                        "usar:\r%2\r\rNo se reemplazó ninguna tabla.")
                             .arg(name, why),
                         Buttons::Ok);
        status_ = UpdateStatus::FilesMissing;
        refused_ = true;
    }

    void swap() {
        if (!closed_) {
            if (hooks_.closeAll) hooks_.closeAll();
            closed_ = true;
        }
        try {
            if (!savedAll_) saveKind();
            swapStaged(dir_, *staging_, names_);
        } catch (const ArchiveError&) {
            copyFailed();
            return;
        }
        for (int i = 0; i < names_.size(); ++i) {
            ++copied_;
            if (hooks_.progress) hooks_.progress(copied_, kind_.fileCount());
        }
    }

    // Every table of the kind is saved before its first copy; only what was saved by this run
    // is put back.
    void saveKind() {
        const QString back = savedCopiesDirectory(dir_);
        const store::TableFiles current(dir_);
        for (const UpdateGroup& group : kind_.groups)
            for (const QString& table : group.tables) {
                const store::TableDef& def = store::tableDef(table);
                const QString path = current.pathOf(def);
                if (path.isEmpty()) continue;
                const QString copy = entryIgnoringCase(back, QFileInfo(path).fileName());
                copyFileWhole(path, copy);
                saved_[&def] = copy;
            }
        savedAll_ = true;
    }

    void putBack() {
        if (saved_.empty()) return;
        try {
            const StagingFolder staging(dir_, QLatin1String(kStaging));
            QStringList names;
            for (const auto& [def, copy] : saved_) {
                const QString name = currentName(dir_, *def);
                copyFileWhole(copy, QDir(staging.path()).filePath(name));
                names << name;
            }
            swapStaged(dir_, staging, names);
        } catch (const ArchiveError& e) {
            dialogs_.error(e.message());
        }
    }

    void copyFailed() {
        dialogs_.message(QStringLiteral("Atención"), kDiskFault, Buttons::Ok);
        status_ = UpdateStatus::CopyFailed;
    }

    const UpdateKind& kind_;
    const QString dir_;
    ports::Dialogs& dialogs_;
    const UpdateHooks& hooks_;
    const QString source_;
    UpdateStatus status_ = UpdateStatus::Done;
    bool closed_ = false, savedAll_ = false;
    // A group whose file failed its check: the kind replaces nothing.
    bool refused_ = false;
    int copied_ = 0;
    // The kind's files staged so far, under the names their tables have here.
    std::unique_ptr<StagingFolder> staging_;
    QStringList names_;
    std::map<const store::TableDef*, QString> saved_;
};

} // namespace

int UpdateKind::fileCount() const {
    int n = 0;
    for (const UpdateGroup& g : groups)
        n += static_cast<int>(g.tables.size());
    return n;
}

const std::vector<UpdateKind>& updateKinds() {
    static const std::vector<UpdateKind> kinds = {
        {QStringLiteral("Ins"),
         QStringLiteral(" - Instrumentos, Actos y/o Operación"),
         {{{QStringLiteral("TActividades")},
           QStringLiteral("los Instrumentos, Actos y/o Operaciones.")}}},
        {QStringLiteral("Act"),
         QStringLiteral(" - Actividades de Agentes"),
         {{{QStringLiteral("TActividades_Agentes")},
           QStringLiteral("las Actividades de los Agentes.")}}},
        {QStringLiteral("Par"),
         QStringLiteral(" - Parametros Generales"),
         {{{QStringLiteral("TParametros")}, QStringLiteral("los Parametros Generales.")}}},
        {QStringLiteral("Mon"),
         QStringLiteral(" - Monedas"),
         {{{QStringLiteral("TCotizaciones_monedas")},
           QStringLiteral("las Cotizaciones de las Monedas.")}}},
        {QStringLiteral("Mar"),
         QStringLiteral(" - Marcas y Modelos de Aut."),
         {{{QStringLiteral("TMarcas_Modelos")},
           QStringLiteral("los Marcas/Modelos de los Automotores.")}}},
        {QStringLiteral("Ind"),
         QStringLiteral(" - Indices de Actualización"),
         {{{QStringLiteral("TValores_indices_act")},
           QStringLiteral("los Indices de Actualización.")},
          {{QStringLiteral("TCoeficiente_x_indice")},
           QStringLiteral("los Coeficientes de Actualización.")}}},
        {QStringLiteral("Ava"),
         QStringLiteral(" - Avaluos Automotores"),
         {{{QStringLiteral("TAvaluos_automotores")},
           QStringLiteral("los Avaluos de los Automotores.")},
          {{QStringLiteral("TImpuesto_x_tabla")}, QStringLiteral("los Avaluos automotores.")}}},
        {QStringLiteral("Tip"),
         QStringLiteral(" - Tipos Automotores"),
         {{{QStringLiteral("TTipos_automotores")}, QStringLiteral("los Tipos Automotores.")}}},
    };
    return kinds;
}

const UpdateKind* findUpdateKind(const QString& code) {
    for (const UpdateKind& k : updateKinds())
        if (k.code.compare(code, Qt::CaseInsensitive) == 0) return &k;
    return nullptr;
}

const UpdateKind* updateKindOfCaption(const QString& caption) {
    return findUpdateKind(caption.mid(30, 3));
}

QString updateDirectory(const QString& databaseDir) {
    return entryIgnoringCase(databaseDir, QStringLiteral("actualizaciones"));
}

UpdateStatus runUpdate(const UpdateKind& kind, const QString& databaseDir, ports::Dialogs& dialogs,
                       const UpdateHooks& hooks) {
    return Run(kind, databaseDir, dialogs, hooks).run();
}

} // namespace maintenance
