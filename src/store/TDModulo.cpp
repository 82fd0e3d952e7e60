// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/TDModulo.h"

#include "store/CsvTable.h"
#include "store/DatabaseInit.h"
#include "store/FileSwap.h"

#include <QDir>
#include <QFileInfo>

namespace store {

namespace {

const ports::Clock& systemClock() {
    static const ports::SystemClock clock;
    return clock;
}

} // namespace

TDModulo::TDModulo(ports::Dialogs& dialogs, QString programDir, EngineConfig config)
    : dialogs_(dialogs), clock_(&systemClock()), programDir_(std::move(programDir)),
      config_(std::move(config)), statements(database_) {
    createTables();
    DataModuleCreate();
}

TDModulo::~TDModulo() {
    // A row still being edited is dropped, never written as a side effect of closing its
    // master table on the way out; with the validation off no rule runs while it goes.
    Validacion_activa = false;
    for (Table* t : closeOrder_) {
        try {
            t->cancel();
        } catch (...) {
            // The connection is closing anyway; the row was never posted.
        }
    }
    closeQuietly();
}

void TDModulo::closeQuietly() noexcept {
    for (Table* t : closeOrder_)
        t->close();
    TMarcas_Modelos->close();
    for (Query* q : statements.all())
        q->close();
    database_.close();
}

void TDModulo::createTables() {
    auto make = [this](const char* component) {
        return std::make_unique<Table>(database_, tableDef(QString::fromLatin1(component)));
    };
    TAgentes = make("TAgentes");
    TDecl_juradas = make("TDecl_juradas");
    TIntervinientes = make("TIntervinientes");
    TIntervinientes_temp = make("TIntervinientes_temp");
    TMeses = make("TMeses");
    TOperaciones = make("TOperaciones");
    TOperaciones_temp = make("TOperaciones_temp");
    TRetenidos = make("TRetenidos");
    TActividades = make("TActividades");
    TTiposAutomotores = make("TTiposAutomotores");
    TActividades_Agentes = make("TActividades_Agentes");
    TParametros = make("TParametros");
    TAvaluosAutomotores = make("TAvaluosAutomotores");
    TImpuesto_x_tabla = make("TImpuesto_x_tabla");
    TMarcas_Modelos = make("TMarcas_Modelos");
    openOrder_ = {TAgentes.get(),
                  TDecl_juradas.get(),
                  TIntervinientes.get(),
                  TIntervinientes_temp.get(),
                  TMeses.get(),
                  TOperaciones.get(),
                  TOperaciones_temp.get(),
                  TRetenidos.get(),
                  TActividades.get(),
                  TTiposAutomotores.get(),
                  TActividades_Agentes.get(),
                  TParametros.get(),
                  TAvaluosAutomotores.get(),
                  TImpuesto_x_tabla.get()};
    // Closing follows an order of its own, which differs from the opening order only in the
    // places of the agent kinds and the vehicle types.
    closeOrder_ = {TAgentes.get(),
                   TDecl_juradas.get(),
                   TIntervinientes.get(),
                   TIntervinientes_temp.get(),
                   TMeses.get(),
                   TOperaciones.get(),
                   TOperaciones_temp.get(),
                   TRetenidos.get(),
                   TActividades.get(),
                   TActividades_Agentes.get(),
                   TTiposAutomotores.get(),
                   TParametros.get(),
                   TAvaluosAutomotores.get(),
                   TImpuesto_x_tabla.get()};
    linkMasters();
}

void TDModulo::linkMasters() {
    for (Table* t : openOrder_) {
        const TableDef& d = t->def();
        if (!d.masterTable.isEmpty())
            t->setMaster(&table(d.masterTable), d.linkFields, d.linkFields);
    }
    // The operation being entered reads its activity among the activities in force for its
    // date, which is the view of TActividades while an operation is entered.
    TOperaciones_temp->setLookupSource(TActividades.get());
}

Table& TDModulo::table(const QString& component) const {
    for (Table* t : openOrder_)
        if (t->name().compare(component, Qt::CaseInsensitive) == 0 ||
            t->def().name.compare(component, Qt::CaseInsensitive) == 0)
            return *t;
    if (component.compare(TMarcas_Modelos->name(), Qt::CaseInsensitive) == 0)
        return *TMarcas_Modelos;
    throw EngineError(QStringLiteral("El módulo de datos no tiene la tabla %1.").arg(component));
}

void TDModulo::DataModuleCreate() {
    if (!aliasRegistered()) {
        const QString dir = defaultDatabaseDir(programDir_);
        try {
            // A new alias over a directory that does not exist yet: the first run of the
            // program, which starts from the shipped reference data. The alias is registered
            // only once the database is whole, so a run killed meanwhile starts over.
            if (!QFileInfo::exists(dir)) initDatabase(dir);
            config_.addAlias(QString::fromLatin1(kAlias), dir, QString::fromLatin1(kDriver));
        } catch (const EngineError&) {
            dialogs_.error(QStringLiteral("Error creando el Alias: Korvane"));
            return;
        }
    }
    database_.setDirectory(databaseDirectory());
    Validacion_activa = true;
    try {
        openAll();
    } catch (const EngineError& e) {
        dialogs_.error(e.message());
    }
}

bool TDModulo::aliasRegistered() const {
    return config_.aliasPath(QString::fromLatin1(kAlias)).has_value();
}

QString TDModulo::databaseDirectory() const {
    const auto path = config_.aliasPath(QString::fromLatin1(kAlias));
    if (!path) throw EngineError(QStringLiteral("Alias desconocido: Korvane"));
    return *path;
}

bool TDModulo::presenceCheck() const {
    return TableFiles(databaseDirectory()).allPresent();
}

void TDModulo::openAll() {
    recoverInterruptedSwap(databaseDirectory());
    if (!presenceCheck()) return;
    if (!database_.isOpen()) {
        database_.setDirectory(databaseDirectory());
        database_.open();
    }
    // Half open is never left behind: a table that could not be read (another program
    // holding the files, say) would otherwise look empty to whoever asks next.
    try {
        TMarcas_Modelos->open();
        for (Table* t : openOrder_)
            t->open();
        for (Query* q : statements.openedAtStart())
            q->open();
        loadParameters(*TParametros, parametros);
    } catch (const ParameterError&) {
        throw; // the tables were read: what they hold is wrong, and the caller says so
    } catch (...) {
        closeQuietly();
        throw;
    }
}

void TDModulo::closeAll() {
    // Files that went missing while the tables were open still leave open handles behind;
    // those are closed too, so that nothing holds a file that maintenance is replacing.
    if (!presenceCheck() && !database_.isOpen()) return;
    for (Table* t : closeOrder_) {
        t->flush();
        t->close();
    }
    TMarcas_Modelos->close();
    // A statement still standing on a row holds its connection; none may outlive it.
    for (Query* q : statements.all())
        q->close();
    database_.close();
}

void TDModulo::discardUnaccepted() {
    for (Query* q : {&statements.QNoAcepPadronRetenidos, &statements.QNoAceptoPartes,
                     &statements.QNoAceptoOperaciones})
        q->close();
    TRetenidos->flush();
    TIntervinientes->flush();
    TOperaciones->flush();
    {
        Transaction tx(database_.connection(Group::Agent));
        statements.QNoAcepPadronRetenidos.execSql();
        statements.QNoAceptoPartes.execSql();
        statements.QNoAceptoOperaciones.execSql();
        tx.commit();
    }
    // The open views still list the deleted rows' keys.
    for (Table* t : {TRetenidos.get(), TIntervinientes.get(), TOperaciones.get()})
        t->refresh();
}

} // namespace store
