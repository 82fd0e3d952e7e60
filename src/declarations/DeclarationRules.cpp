// SPDX-License-Identifier: GPL-3.0-or-later
#include "declarations/DeclarationRules.h"
#include "declarations/ExportMarks.h"

#include "operations/Rounding.h"
#include "store/Connection.h"
#include "store/Formats.h"
#include "store/TDModulo.h"

#include <optional>
#include <utility>
#include <vector>

namespace declarations {

namespace {

using store::Value;

QString caption() {
    return QString::fromUtf8(text::kCaption);
}

std::int64_t count(store::Query& q, const char* column) {
    q.close();
    q.open();
    return q.value(QLatin1String(column)).asInt();
}

// Puts the tables' views back in step with the files after a unit of work was rolled back.
struct RefreshOnFailure {
    std::initializer_list<store::Table*> tables;
    bool committed = false;
    ~RefreshOnFailure() {
        if (committed) return;
        for (store::Table* t : tables)
            try {
                // A row whose post failed is dropped: left in insert, the next action would
                // post it outside the unit of work.
                t->cancel();
                t->refresh();
            } catch (...) { // the original failure is the one to report
            }
    }
};

} // namespace

DeclarationRules::DeclarationRules(store::TDModulo& dm) : dm_(dm) {
    attach();
}

DeclarationRules& DeclarationRules::of(store::TDModulo& dm) {
    if (auto* r = dm.rules<DeclarationRules>()) return *r;
    return dm.install<DeclarationRules>();
}

store::Table& DeclarationRules::table() const {
    return *dm_.TDecl_juradas;
}

void DeclarationRules::attach() {
    store::Table& t = table();
    // No before-post handler: a post is written at once, or with the unit of work that holds
    // it, so nothing is left buffered to flush before the row goes in.
    t.onNewRecord = [](store::Table& d) {
        d.field(QStringLiteral("Rectificativa")).setValue(Value(0));
    };
    t.onPostError = [this](store::Table& d, const store::EngineError& e) {
        if (e.code() != store::EngineError::KeyViolation) return;
        dm_.dialogs().notice(ports::Notice::MDeclaracion_Repetida);
        d.cancel();
        throw store::Abort{};
    };
    t.field(QStringLiteral("Anio")).onValidate = [this](store::Field& f, const Value& v) {
        if (v.isNull()) return;
        const std::int64_t year = v.asInt();
        const char* refusal = nullptr;
        if (year < kFirstYear)
            refusal = text::kYearTooEarly;
        else if (year > dm_.clock().today().year())
            refusal = text::kYearTooLate;
        if (!refusal) return;
        dm_.dialogs().message(caption(), QString::fromUtf8(refusal), ports::Dialogs::Buttons::Ok);
        f.table().cancel();
        throw store::Abort{};
    };
    t.field(QStringLiteral("Monto_a_cuenta")).onValidate = [this](store::Field& f, const Value& v) {
        if (v.isNull() ||
            v.asFloat() <= f.table().field(QStringLiteral("Total_retenido")).asFloat())
            return;
        dm_.dialogs().notice(ports::Notice::MMontoCuentaSuperior);
        throw store::Abort{};
    };
}

void DeclarationRules::refreshTotals() {
    store::Query& q = dm_.statements.QTotales;
    q.close();
    q.setParam(QStringLiteral("P_Agente_id"),
               dm_.TAgentes->field(QStringLiteral("Agente_id")).value());
    q.open();
}

bool DeclarationRules::newDeclaration(DeclarationScreens& screens) {
    while (count(dm_.statements.QCantOperSinRecPat, "cantidad") >= 1) {
        if (dm_.dialogs().message(caption(), QString::fromUtf8(text::kIncompleteOperations),
                                  ports::Dialogs::Buttons::YesNo) != ports::Dialogs::Answer::Yes)
            return false;
        screens.completePendingOperations();
    }
    if (count(dm_.statements.QCantAnulados, "cantidad") < 1) {
        dm_.dialogs().message(caption(), QString::fromUtf8(text::kNoOperations),
                              ports::Dialogs::Buttons::Ok);
        return false;
    }
    store::Table& t = table();
    t.append();
    // The dialog shows the totals of the pending operations as it opens.
    refreshTotals();
    const bool accepted = screens.acceptNewDeclaration();
    // A rule may have dropped the row while the dialog was open: then nothing is stored.
    if (!accepted || t.state() != store::Table::State::Insert) {
        t.cancel();
        return false;
    }
    return storeDeclaration();
}

namespace {

// The totals of the new declaration's columns, from the columns of QTotales, in cents.
constexpr std::pair<const char*, const char*> kTotals[] = {
    {"Total_sujeto_retencion", "Total_Base_Imponible"},
    {"Total_retenido", "total_I_Retenido"},
    {"Total_intereses", "Total_Intereses"},
    {"Total_recargo_x_mora", "Total_recargo_x_mora"},
    {"Total_Impuesto_sellos", "Total_I_Sellos"}};

// In the order of kTotals.
std::vector<double> totalsOf(const store::Query& totals) {
    const DeclarationTotals t = roundedTotals(totals);
    return {t.base, t.retenido, t.intereses, t.recargo, t.sellos};
}

QString amount(double v) {
    return store::formats::formatFloat(QStringLiteral("$ ##,###,###,##0.00"), v);
}

} // namespace

DeclarationTotals roundedTotals(const store::Query& sums) {
    const auto cents = [&sums](const char* column) {
        return operations::Redondear_centavos(sums.value(QLatin1String(column)).asFloat());
    };
    DeclarationTotals t;
    t.base = cents("Total_Base_Imponible");
    t.sellos = cents("Total_I_Sellos");
    t.intereses = cents("Total_Intereses");
    t.recargo = cents("Total_recargo_x_mora");
    t.retenido = cents("total_I_Retenido");
    return t;
}

bool DeclarationRules::storeDeclaration() {
    store::Table& t = table();
    store::Query& totals = dm_.statements.QTotales;
    // The figures the dialog showed; another program may have committed or annulled
    // operations since.
    std::vector<double> shown = totalsOf(totals);
    const Value agente = t.field(QStringLiteral("Agente_id")).value();
    const Value anio = t.field(QStringLiteral("Anio")).value();
    const Value anticipo = t.field(QStringLiteral("Anticipo")).value();

    RefreshOnFailure refresh{{&t, dm_.TOperaciones.get()}};
    auto outcome = store::Transaction::Outcome::Committed;
    for (;;) {
        // The write lock holds every other writer off from the sums to the stamping: the
        // stored totals are the sums of exactly the operations stamped with the period.
        std::optional<store::Transaction> tx;
        tx.emplace(dm_.database().connection(store::Group::Agent));
        refreshTotals();
        const std::vector<double> summed = totalsOf(totals);
        if (summed != shown) {
            tx.reset(); // nobody waits on this program while the user reads
            if (!acceptChangedTotals(shown, summed)) return false;
            shown = summed;
            continue;
        }
        std::vector<std::pair<QString, Value>> values;
        for (std::size_t i = 0; i < std::size(kTotals); ++i)
            values.emplace_back(QLatin1String(kTotals[i].first), Value(summed[i]));
        t.setValues(values);
        try {
            t.post();
        } catch (const store::Abort&) {
            // The period was already declared: the user has been told and the row dropped.
            refresh.committed = true;
            return false;
        }
        store::Query& stamp = dm_.statements.QUpdDeclOperaciones;
        stamp.close();
        stamp.setParam(QStringLiteral("P_ANIO"), anio);
        stamp.setParam(QStringLiteral("P_ANTICIPO"), anticipo);
        stamp.execSql();
        try {
            outcome = tx->commit([&] { return declarationStored(agente, anio, anticipo); });
        } catch (const store::EngineError& e) {
            if (e.code() != store::EngineError::DiskError) throw;
            throw store::EngineError(
                e.code(), e.message() + QStringLiteral("\r\rLa Declaración no quedó registrada."));
        }
        break;
    }
    refresh.committed = true;
    dm_.TOperaciones->refresh();
    if (outcome == store::Transaction::Outcome::StoredDespiteDiskError) {
        t.refresh();
        dm_.dialogs().message(
            caption(),
            QStringLiteral("La Declaración %1/%2 quedó registrada, pero el disco informó un error "
                           "al terminar de grabarla.\r\rNo la genere de nuevo; verifique el "
                           "disco.")
                .arg(anticipo.asInt(), 2, 10, QLatin1Char('0'))
                .arg(anio.asInt()),
            ports::Dialogs::Buttons::Ok);
    }
    return true;
}

bool DeclarationRules::acceptChangedTotals(const std::vector<double>& shown,
                                           const std::vector<double>& summed) {
    // Sujeto a retención and retenido, the figures the user reads on the form.
    const QString text =
        QStringLiteral("Las Operaciones pendientes cambiaron desde que se abrió la Declaración "
                       "(otro programa las modificó).\r\rTotal Sujeto a Retención: %1 (antes "
                       "%2)\rTotal a Declarar: %3 (antes %4)\r\r¿Desea generar la Declaración "
                       "con los totales actuales?")
            .arg(amount(summed[0]), amount(shown[0]), amount(summed[1]), amount(shown[1]));
    return dm_.dialogs().message(caption(), text, ports::Dialogs::Buttons::YesNo) ==
           ports::Dialogs::Answer::Yes;
}

bool DeclarationRules::declarationStored(const Value& agente, const Value& anio,
                                         const Value& anticipo) const {
    store::Database& db = dm_.database();
    const store::TableDef& def = table().def();
    store::Statement stored(db.connection(def.group),
                            QStringLiteral("SELECT count(*) FROM %1 WHERE Agente_id = ? AND "
                                           "Anio = ? AND Anticipo = ?")
                                .arg(db.qualifiedName(def)));
    stored.bindAll({agente, anio, anticipo});
    stored.step();
    return stored.columnInt(0) > 0;
}

bool DeclarationRules::acceptDialog(bool& closes) {
    store::Table& t = table();
    if (t.state() != store::Table::State::Insert) {
        closes = true;
        return false;
    }
    for (const char* name : {"Anio", "Anticipo", "Rectificativa"})
        if (t.field(QLatin1String(name)).isNull()) {
            dm_.dialogs().message(caption(), QString::fromUtf8(text::kIncompleteDialog),
                                  ports::Dialogs::Buttons::Ok);
            closes = false;
            return false;
        }
    closes = true;
    return true;
}

bool DeclarationRules::deleteDeclaration() {
    store::Table& t = table();
    if (t.isEmpty()) return false;
    store::Query& q = dm_.statements.QElimino_Declaracion;
    q.close();
    q.setParam(QStringLiteral("P_AGENTE_ID"), t.field(QStringLiteral("Agente_id")).value());
    q.setParam(QStringLiteral("P_ANIO"), t.field(QStringLiteral("Anio")).value());
    q.setParam(QStringLiteral("P_ANTICIPO"), t.field(QStringLiteral("Anticipo")).value());
    q.open();
    const std::int64_t operations = q.value(QStringLiteral("CONTROL")).asInt();
    if (!dm_.dialogs().confirm(ports::Confirmation::Panel4)) return false;
    if (operations > 0) {
        dm_.dialogs().notice(ports::Notice::MElimDeclaracion);
        return false;
    }
    // The declaration and the mark of its export file go together.
    store::Transaction tx(dm_.database().connection(store::Group::Agent));
    forgetExport(dm_.database(), t.field(QStringLiteral("Agente_id")).asInt(),
                 static_cast<int>(t.field(QStringLiteral("Anio")).asInt()),
                 static_cast<int>(t.field(QStringLiteral("Anticipo")).asInt()));
    t.remove();
    t.flush();
    tx.commit();
    return true;
}

bool DeclarationRules::hasDeclarations() const {
    return !table().isEmpty();
}

bool DeclarationRules::canGenerateForm() {
    if (table().field(QStringLiteral("Total_retenido")).asFloat() > 0) return true;
    dm_.dialogs().message(caption(), QString::fromUtf8(text::kNoMovements),
                          ports::Dialogs::Buttons::Ok);
    return false;
}

} // namespace declarations
