// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "realinput/ProgramAtDesk.h"

namespace realinput {

// The steps of a clerk's day that several scenarios go through.
class ClerkAtDesk : public ProgramAtDesk {
protected:
    // "&Datos del Agente", filled by mouse and keyboard, then "&Guardar".
    // An empty `cuit` is left for `beforeSaving`, which runs instead of the click on
    // "&Guardar".
    void enterAgent(const QString& name, const QString& cuit,
                    const std::function<void()>& beforeSaving = {});
    // "&Padron de Retenidos", "&Nuevo": a withheld party with a CUIT, then "&Volver".
    void enterParties(const QList<std::pair<QString, QString>>& namesAndCuits);
    // "Declaraciones &Juradas", "&Operaciones", then "N&ueva Operación": the entry screen with
    // today's date and receipt slip `recibo` typed; the focus is where the date sends it.
    void startOperation(const QString& recibo);
    // A field of the operation being entered, as the screen's table holds it.
    QString scratchField(const QString& field) const;
    // Answers every message box and notice that opens until none has opened for `quietMs`;
    // returns their captions and texts.
    QList<std::pair<QString, QString>> answerAll(int quietMs = 1500);
    // The rows of a table that contain `text`.
    int rowsWith(const QString& table, const QString& text) const;
    // The text of entry `row` of a drop-down.
    QString entryOf(const QString& comboName, int row) const;
    // Waits until the focus is on that control.
    void expectFocus(const QString& objectName);
};

} // namespace realinput
