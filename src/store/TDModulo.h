// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ports/Clock.h"
#include "ports/Dialogs.h"
#include "store/Database.h"
#include "store/EngineConfig.h"
#include "store/Parameters.h"
#include "store/RuleSet.h"
#include "store/Statements.h"
#include "store/Table.h"

#include <memory>
#include <vector>

namespace store {

// The data module: the database alias and directory, every table of the program, and the
// open-all and close-all operations that the maintenance screens run around their work.
class TDModulo {
public:
    static constexpr const char* kAlias = "Korvane";
    static constexpr const char* kDriver = "PARADOX";

    // Runs the creation sequence: registers the alias when it is missing (creating its
    // directory from the shipped reference data on that first registration), switches the
    // validation on and opens every table and statement when all files are present. A
    // failure to open is told through `dialogs`; the module then stays closed.
    TDModulo(ports::Dialogs& dialogs, QString programDir, EngineConfig config = EngineConfig());
    ~TDModulo();
    TDModulo(const TDModulo&) = delete;
    TDModulo& operator=(const TDModulo&) = delete;

    // The directory of the alias; throws EngineError when the alias is unknown.
    QString databaseDirectory() const;
    bool aliasRegistered() const;
    // True when all eighteen table files are in the database directory (any letter case).
    bool presenceCheck() const;
    // Opens the tables and the start-up statements and loads the parameters; does nothing
    // when a table file is missing. Engine errors and ParameterError reach the caller.
    void openAll();
    // Posts pending edits, then closes every table and statement.
    void closeAll();
    // Deletes the rows never accepted: withheld parties not imported, then parties and
    // operations not accepted, all in one transaction.
    void discardUnaccepted();
    bool tablesOpen() const { return database_.isOpen() && TAgentes->isOpen(); }

    Database& database() { return database_; }
    const EngineConfig& config() const { return config_; }
    ports::Dialogs& dialogs() { return dialogs_; }
    // Today's date for every rule; the machine's date unless a caller fixes it.
    const ports::Clock& clock() const { return *clock_; }
    void setClock(const ports::Clock& clock) { clock_ = &clock; }
    // The table components, in the order the open-all operation opens them.
    const std::vector<Table*>& openOrder() const { return openOrder_; }
    Table& table(const QString& component) const;

    // Installs a subsystem's rules (constructed over this module) and keeps them alive.
    template <class Rules, class... Args> Rules& install(Args&&... args) {
        auto rules = std::make_unique<Rules>(*this, std::forward<Args>(args)...);
        Rules& ref = *rules;
        rules_.push_back(std::move(rules));
        return ref;
    }
    // The installed rule set of that type, or null.
    template <class Rules> Rules* rules() const {
        for (const auto& r : rules_)
            if (auto* found = dynamic_cast<Rules*>(r.get())) return found;
        return nullptr;
    }

    bool Validacion_activa = false;
    // Allows the missing-valuation notice to be shown once after the vehicle data changed.
    bool Aviso_avaluo_pendiente = false;
    Parameters parametros;

    std::unique_ptr<Table> TAgentes, TDecl_juradas, TIntervinientes, TIntervinientes_temp, TMeses,
        TOperaciones, TOperaciones_temp, TRetenidos, TActividades, TTiposAutomotores,
        TActividades_Agentes, TParametros, TAvaluosAutomotores, TImpuesto_x_tabla, TMarcas_Modelos;

private:
    void DataModuleCreate();
    // Closes every table and statement and the files, posting nothing.
    void closeQuietly() noexcept;
    void createTables();
    void linkMasters();

    ports::Dialogs& dialogs_;
    const ports::Clock* clock_;
    QString programDir_;
    EngineConfig config_;
    Database database_;

public:
    Statements statements;

private:
    std::vector<Table*> openOrder_;
    std::vector<Table*> closeOrder_;
    std::vector<std::unique_ptr<RuleSet>> rules_;
};

} // namespace store
