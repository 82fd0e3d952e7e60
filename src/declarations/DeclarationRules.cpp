#include "declarations/DeclarationRules.h"

#include "operations/Rounding.h"
#include "store/Connection.h"
#include "store/TDModulo.h"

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
    // The totals stored are those the dialog showed when it opened.
    refreshTotals();
    const bool accepted = screens.acceptNewDeclaration();
    // A rule may have dropped the row while the dialog was open: then nothing is stored.
    if (!accepted || t.state() != store::Table::State::Insert) {
        t.cancel();
        return false;
    }
    return storeDeclaration();
}

bool DeclarationRules::storeDeclaration() {
    store::Table& t = table();
    const store::Query& totals = dm_.statements.QTotales;
    auto cents = [&totals](const char* column) {
        return Value(operations::Redondear_centavos(totals.value(QLatin1String(column)).asFloat()));
    };
    t.setValues({{QStringLiteral("Total_sujeto_retencion"), cents("Total_Base_Imponible")},
                 {QStringLiteral("Total_retenido"), cents("total_I_Retenido")},
                 {QStringLiteral("Total_intereses"), cents("Total_Intereses")},
                 {QStringLiteral("Total_recargo_x_mora"), cents("Total_recargo_x_mora")},
                 {QStringLiteral("Total_Impuesto_sellos"), cents("Total_I_Sellos")}});
    const Value anio = t.field(QStringLiteral("Anio")).value();
    const Value anticipo = t.field(QStringLiteral("Anticipo")).value();

    RefreshOnFailure refresh{{&t, dm_.TOperaciones.get()}};
    {
        store::Transaction tx(dm_.database().connection(store::Group::Agent));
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
        tx.commit();
    }
    refresh.committed = true;
    dm_.TOperaciones->refresh();
    return true;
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
    t.remove();
    t.flush();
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
