// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/CsvTable.h"
#include "store/RuleSet.h"

#include <QString>
#include <QStringList>

#include <array>

namespace store {
class TDModulo;
class Field;
class Table;
} // namespace store

namespace registers {

// What the agent rules need to know of the agent screen.
class AgentScreen {
public:
    virtual ~AgentScreen() = default;
    // True while the agent screen is the active window.
    virtual bool isActiveScreen() const = 0;
};

// What the withheld-party rules need to know of the party screen.
class PartyScreen {
public:
    virtual ~PartyScreen() = default;
    virtual bool isActiveScreen() const = 0;
    // The letter of the document type its radio group shows; empty when it shows none.
    virtual QString documentTypeShown() const = 0;
};

// A document type of a withheld party: the radio item, the letter stored in Tipo_doc and the
// edit mask of the number.
struct DocumentType {
    const char* item;
    const char* letter;
    const char* mask;
};
const std::array<DocumentType, 6>& documentTypes();
inline constexpr const char* kCuitMask = "99999999999;0;_";
// The mask of the number for a document type letter; the CUIT mask for an unknown one.
QString maskOf(const QString& letter);

// The check that an import of CSV rows adds for the agent and the withheld parties: a row
// whose CUIT fails the check-digit rule is refused. The rows of other tables pass.
store::RowCheck cuitImportCheck(const QString& table);

// The data-module rules on the agent and the withheld parties: the CUIT check while their
// screens are active and again before every post, the refusal of text the export file cannot
// carry, the duplicate document and the parties that operations still name, and the
// operations behind the buttons of their screens, which the screens call and then move the
// focus.
class RegisterRules : public store::RuleSet {
public:
    explicit RegisterRules(store::TDModulo& dm);
    // The rule set of `dm`, installed on first use.
    static RegisterRules& of(store::TDModulo& dm);

    // The screens register themselves for the life of the program; null detaches.
    void setAgentScreen(const AgentScreen* screen) { agentScreen_ = screen; }
    void setPartyScreen(const PartyScreen* screen) { partyScreen_ = screen; }

    // ---- the agent
    // The eleven fields of the completeness check, in the order they are tested.
    static const QStringList& agentItems();
    // 0 when the agent row is complete, else the number (1 to 11) of its first empty item.
    int agentMissingItem() const;
    // The CUIT check of the agent row about to be stored, whatever window is active: a value
    // typed while the screen was not active has escaped the check where it was typed. False
    // when it fails; the notice has been shown.
    bool agentCuitAccepted() const;
    // "&Cancelar" on the agent screen: an incomplete row is deleted (an inserted one simply
    // discarded) unless operations already belong to the agent. Engine errors reach the
    // caller; the row then stays.
    void abandonIncompleteAgent();

    // ---- the withheld parties
    // The six fields of the completeness check, in the order they are tested.
    static const QStringList& partyItems();
    int partyMissingItem() const;
    // The same check for the party row: only a number of type "C" is a CUIT.
    bool partyCuitAccepted() const;
    // "&Aceptar" on the party screen: edit (when not already), post and flush. False when a
    // rule refused the post and already told the user (a duplicate document has cancelled the
    // row, an invalid CUIT leaves it being edited); other engine errors reach the caller.
    bool acceptParty();
    // "&Cancelar" on the party screen: the changes are dropped, an inserted row disappears.
    void cancelParty();
    // The user chose a document type: clears the number and stores the letter. Nothing
    // happens unless the row is being edited or inserted.
    void chooseDocumentType(const QString& letter);

    enum class Deletion {
        Deleted,
        NamedByOperations, // operations name the party; told, nothing deleted
        Declined,          // the user cancelled the confirmation
        Refused,           // the engine refused and a rule told the user
    };
    // "&Eliminar" on the register screen, for its current row.
    Deletion deleteParty();

private:
    void attachAgentRules();
    void attachPartyRules();
    // Refuses, with a message, text that Windows-1252 cannot encode.
    void guardEncodable(store::Field& field);
    static int firstEmpty(const store::Table& table, const QStringList& fields);
    bool cuitAccepted(const store::Table& table) const;
    // Refuses the post of a row whose CUIT fails, so that no path stores one.
    void guardCuitOnPost(store::Table& table);

    store::TDModulo& dm_;
    const AgentScreen* agentScreen_ = nullptr;
    const PartyScreen* partyScreen_ = nullptr;
};

} // namespace registers
