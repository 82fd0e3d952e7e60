// SPDX-License-Identifier: GPL-3.0-or-later
#include "registers/RegisterRules.h"

#include "registers/Cuit.h"
#include "store/EngineError.h"
#include "store/TDModulo.h"
#include "store/Windows1252.h"

namespace registers {

namespace {

using Validation = std::function<void(store::Field&, const store::Value&)>;

// Adds a validation after whatever another subsystem already attached to the field.
void addValidation(store::Field& field, Validation rule) {
    // Chains instead of replacing: the earlier validation runs first, and if it throws, the new
    // rule is not reached.
    if (field.onValidate) {
        field.onValidate = [before = std::move(field.onValidate),
                            rule = std::move(rule)](store::Field& f, const store::Value& v) {
            before(f, v);
            rule(f, v);
        };
    } else {
        field.onValidate = std::move(rule);
    }
}

} // namespace

// The check for imported rows captures the table name by value. Rows for which cuitOfRow yields
// nothing pass, as does an empty text, since cuitValido accepts it.
store::RowCheck cuitImportCheck(const QString& table) {
    return [table](const store::ImportedRow& row) {
        const auto cuit =
            cuitOfRow(table, [&row](const QString& column) { return row.value(column).asText(); });
        if (cuit && !cuitValido(*cuit))
            throw store::EngineError(
                QStringLiteral("el número de C.U.I.T. %1 no es válido.").arg(*cuit));
    };
}

// Each entry holds the caption shown, the letter stored in Tipo_doc and the input mask.
const std::array<DocumentType, 6>& documentTypes() {
    static const std::array<DocumentType, 6> types = {{
        {"C.U.I.T. (C)", "C", kCuitMask},
        {"D.N.I. (D)", "D", "99999999;0;_"},
        {"PASAPORTE (P)", "P", "99999999;0;_"},
        {"LIBRETA ENROLAMIENTO (E)", "E", "99999999;0;_"},
        {"CEDULA DE IDENTIDAD (I)", "I", "99999999;0;_"},
        {"LIBRETA CIVICA (L)", "L", "99999999;0;_"},
    }};
    return types;
}

// Any letter not in the table falls back to the CUIT mask, the same type a new party starts with.
QString maskOf(const QString& letter) {
    for (const DocumentType& t : documentTypes())
        if (letter == QLatin1String(t.letter)) return QString::fromLatin1(t.mask);
    return QString::fromLatin1(kCuitMask);
}

RegisterRules::RegisterRules(store::TDModulo& dm) : dm_(dm) {
    attachAgentRules();
    attachPartyRules();
}

RegisterRules& RegisterRules::of(store::TDModulo& dm) {
    // Reusing the installed instance keeps the rules from being chained a second time onto the
    // same fields and tables.
    if (RegisterRules* installed = dm.rules<RegisterRules>()) return *installed;
    return dm.install<RegisterRules>();
}

void RegisterRules::guardEncodable(store::Field& field) {
    // Values that are not text pass. Text holding a character outside Windows-1252 shows the
    // refusal message and aborts the assignment.
    addValidation(field, [this](store::Field&, const store::Value& v) {
        if (!v.isText()) return;
        if (const auto bad = store::windows1252::firstUnencodable(v.asText())) {
            dm_.dialogs().message(QStringLiteral("Atención"),
                                  store::windows1252::refusalMessage(*bad),
                                  ports::Dialogs::Buttons::Ok);
            throw store::Abort{};
        }
    });
}

bool RegisterRules::cuitAccepted(const store::Table& table) const {
    // Tables other than TAgentes and TRetenidos, and parties whose Tipo_doc is not "C", always
    // pass. Only a failing CUIT shows the notice.
    const auto cuit = cuitOfRow(
        table.def().name, [&table](const QString& column) { return table.field(column).asText(); });
    if (!cuit || cuitValido(*cuit)) return true;
    dm_.dialogs().notice(ports::Notice::MCuit_Invalido);
    return false;
}

bool RegisterRules::agentCuitAccepted() const {
    return cuitAccepted(*dm_.TAgentes);
}

bool RegisterRules::partyCuitAccepted() const {
    return cuitAccepted(*dm_.TRetenidos);
}

void RegisterRules::guardCuitOnPost(store::Table& table) {
    // The previous beforePost is moved into the new handler, so it still runs first; the CUIT
    // check then aborts the post when it fails.
    table.beforePost = [this, before = std::move(table.beforePost)](store::Table& t) {
        if (before) before(t);
        if (!cuitAccepted(t)) throw store::Abort{};
    };
}

// Posts commit as they happen (rollback journal, synchronous=FULL), so the flushes these
// tables have always had before a post and after a cancel find nothing buffered; the buttons
// still flush after their own posts and deletes.
void RegisterRules::attachAgentRules() {
    store::Table& t = *dm_.TAgentes;
    addValidation(t.field(QStringLiteral("Cuit")), [this](store::Field&, const store::Value& v) {
        // The typed CUIT is checked on entry only while the agent screen is the active screen. The
        // post check applies in every case.
        if (!agentScreen_ || !agentScreen_->isActiveScreen()) return;
        if (cuitValido(v.asText())) return;
        dm_.dialogs().notice(ports::Notice::MCuit_Invalido);
        throw store::Abort{};
    });
    for (const char* name :
         {"Razon_social", "Domicilio_fiscal", "Localidad_fiscal", "Provincia_fiscal",
          "Domicilio_comercial", "Localidad_comercial", "Provincia_comercial"})
        guardEncodable(t.field(QString::fromLatin1(name)));
    guardCuitOnPost(t);
}

void RegisterRules::attachPartyRules() {
    store::Table& t = *dm_.TRetenidos;
    // Unlike the agent rule, this one also requires that the screen shows type "C", and it skips
    // an empty number explicitly.
    addValidation(t.field(QStringLiteral("Cuit_doc")),
                  [this](store::Field&, const store::Value& v) {
                      if (!partyScreen_ || !partyScreen_->isActiveScreen()) return;
                      if (partyScreen_->documentTypeShown() != QLatin1String("C")) return;
                      if (v.asText().isEmpty() || cuitValido(v.asText())) return;
                      dm_.dialogs().notice(ports::Notice::MCuit_Invalido);
                      throw store::Abort{};
                  });
    for (const char* name : {"Razon_social", "Domicilio", "Localidad", "Provincia"})
        guardEncodable(t.field(QString::fromLatin1(name)));
    guardCuitOnPost(t);

    // A new party starts as a CUIT, the type whose mask the party screen opens with; a row
    // without a type would be a malformed record of the export file, and two such rows with
    // one number would escape the unique document index.
    t.onNewRecord = [before = std::move(t.onNewRecord)](store::Table& table) {
        if (before) before(table);
        table.field(QStringLiteral("Tipo_doc")).setValue(QStringLiteral("C"));
    };
    // Only key violations are handled here: the repeated-party notice is shown, the row is
    // cancelled and the post is aborted. Other error codes return untouched.
    t.onPostError = [this](store::Table& table, const store::EngineError& e) {
        if (e.code() != store::EngineError::KeyViolation) return;
        dm_.dialogs().notice(ports::Notice::MContribuyente_Repetido);
        table.cancel();
        throw store::Abort{};
    };
    // Only the detail-records error is handled: it shows MPadron_NoEliminar and aborts. Other
    // codes return untouched.
    t.onEditError = [this](store::Table&, const store::EngineError& e) {
        if (e.code() != store::EngineError::DetailRecordsExist) return;
        dm_.dialogs().notice(ports::Notice::MPadron_NoEliminar);
        throw store::Abort{};
    };
}

// Returns the 1-based position of the first empty field, or 0 when all are filled. For example,
// for agentItems with Razon_social filled and Cuit empty, the result is 2.
int RegisterRules::firstEmpty(const store::Table& table, const QStringList& fields) {
    for (int i = 0; i < fields.size(); ++i)
        if (table.field(fields[i]).asText().isEmpty()) return i + 1;
    return 0;
}

const QStringList& RegisterRules::agentItems() {
    static const QStringList items = {
        QStringLiteral("Razon_social"),        QStringLiteral("Cuit"),
        QStringLiteral("Codigo_actividad"),    QStringLiteral("Domicilio_fiscal"),
        QStringLiteral("Localidad_fiscal"),    QStringLiteral("Cp_fiscal"),
        QStringLiteral("Provincia_fiscal"),    QStringLiteral("Domicilio_comercial"),
        QStringLiteral("Localidad_comercial"), QStringLiteral("Cp_comercial"),
        QStringLiteral("Provincia_comercial")};
    return items;
}

int RegisterRules::agentMissingItem() const {
    return firstEmpty(*dm_.TAgentes, agentItems());
}

// An agent that lacks an item is removed only when no operation refers to it. A complete agent is
// always left alone.
void RegisterRules::abandonIncompleteAgent() {
    if (agentMissingItem() == 0) return;
    store::Table& t = *dm_.TAgentes;
    store::Query& q = dm_.statements.QOperaciones_x_Agente;
    q.close();
    q.setParam(QStringLiteral("P_AGENTE_ID"), t.field(QStringLiteral("Agente_id")).value());
    q.open();
    // The query counts the agent's operations in its CONTROL column, and any count above zero
    // keeps the agent.
    const bool hasOperations = q.value(QStringLiteral("CONTROL")).asInt() > 0;
    q.close();
    // The operations still need their agent.
    if (hasOperations) return;
    t.remove();
    t.flush();
}

const QStringList& RegisterRules::partyItems() {
    static const QStringList items = {QStringLiteral("Razon_social"), QStringLiteral("Cuit_doc"),
                                      QStringLiteral("Domicilio"),    QStringLiteral("Localidad"),
                                      QStringLiteral("Cp"),           QStringLiteral("Provincia")};
    return items;
}

int RegisterRules::partyMissingItem() const {
    return firstEmpty(*dm_.TRetenidos, partyItems());
}

bool RegisterRules::acceptParty() {
    store::Table& t = *dm_.TRetenidos;
    t.edit();
    try {
        // An Abort from the CUIT check leaves the row in edit. One from a key violation has
        // already cancelled it. Either way nothing is flushed and the result is false.
        t.post();
    } catch (const store::Abort&) {
        return false;
    }
    t.flush();
    return true;
}

void RegisterRules::cancelParty() {
    store::Table& t = *dm_.TRetenidos;
    // edit followed by cancel discards whatever the row holds pending.
    t.edit();
    t.cancel();
}

void RegisterRules::chooseDocumentType(const QString& letter) {
    store::Table& t = *dm_.TRetenidos;
    // Outside editing, nothing changes. The number is cleared before the type is set, so a number
    // typed under the old type is never kept under the new one.
    if (!t.isEditing()) return;
    t.field(QStringLiteral("Cuit_doc")).clear();
    t.field(QStringLiteral("Tipo_doc")).setValue(letter);
}

RegisterRules::Deletion RegisterRules::deleteParty() {
    store::Table& t = *dm_.TRetenidos;
    store::Query& q = dm_.statements.QRetenidoenOperaciones;
    q.close();
    q.setParam(QStringLiteral("P_retenido"), t.field(QStringLiteral("Retenido_id")).value());
    q.open();
    // A party named by any operation is never deleted here; the notice is shown and the row is
    // left as it is.
    const bool named = q.value(QStringLiteral("cantidad")).asInt() > 0;
    q.close();
    if (named) {
        dm_.dialogs().notice(ports::Notice::MPadron_NoEliminar);
        return Deletion::NamedByOperations;
    }
    if (!dm_.dialogs().confirm(ports::Confirmation::Panel2)) {
        // Declining also edits and cancels the row, which discards any pending changes.
        t.edit();
        t.cancel();
        return Deletion::Declined;
    }
    try {
        t.remove();
    } catch (const store::Abort&) {
        // An Abort raised while removing means the rules refused the deletion, and its notice has
        // already been shown.
        return Deletion::Refused;
    }
    // Unlike acceptParty, no flush follows the removal here.
    return Deletion::Deleted;
}

} // namespace registers
