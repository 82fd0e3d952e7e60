// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>
#include <QValidator>

#include <vector>

class QComboBox;
class QLineEdit;
class QWidget;

namespace ports {
class Dialogs;
}
namespace store {
class Table;
}

namespace common {

// Typed text becomes upper case as it is typed.
class UpperCaseValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override;
};

// Digits only, as many as the digit positions of an edit mask such as "99999999;0;_". A
// `grouped` number also lets through the blanks of its edit format's grouping ("15 000").
class DigitsValidator : public QValidator {
public:
    explicit DigitsValidator(int maxDigits, QObject* parent = nullptr, bool grouped = false)
        : QValidator(parent), maxDigits_(maxDigits), grouped_(grouped) {}
    State validate(QString& input, int& pos) const override;
    int maxDigits() const { return maxDigits_; }

private:
    int maxDigits_;
    bool grouped_;
};

// The number of digit positions of an edit mask ("99999999999;0;_" has eleven).
int maskDigits(const QString& editMask);
// Puts the mask on a line edit: a character only where the mask has a position for it, and
// the mask's blank character ("_") shown in each position not typed; the mask text is kept in
// the edit's "editMask" property.
void applyMask(QLineEdit& edit, const QString& editMask);

// Links the controls of a screen to the fields of one table, as data-aware controls do: each
// control shows its field, in the field's display format, and in its edit format while the
// control has the focus (so what is shown there can be typed back); the first keystroke puts the
// row into edit state; the typed value is written to the field when the control loses the focus
// or a button commits, and the field's rules may refuse it (store::Abort): the control then
// shows the field's value again and gets the focus back. A typed text that is not a value of the
// field's kind is told in the clerk's words, naming the control by its label; other engine
// errors are told through the dialogs.
class FieldLinks : public QObject {
public:
    FieldLinks(store::Table& table, ports::Dialogs& dialogs, QObject* parent = nullptr);

    void addEdit(QLineEdit& edit, const QString& field);
    // An editable drop-down: a chosen entry or the typed text is stored.
    void addCombo(QComboBox& combo, const QString& field);

    // Every control shows its field's value; typed values not yet written are dropped.
    void refresh();
    // The same for the controls of one field.
    void refresh(const QString& field);
    // Writes every typed value not yet written. False when one was refused; its control then
    // has the focus.
    bool commit();
    // Puts the row into edit state, as typing does. False when the engine refused.
    bool startEditing();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Link {
        QWidget* control;
        QLineEdit* edit; // the line edit typed into (the combo's own for a drop-down)
        QComboBox* combo;
        QString field;
        bool pending = false;
    };
    QString fieldText(const Link& link) const;
    // The control's name on screen: its label's text, else the field's name.
    QString captionOf(const Link& link) const;
    // Typing or choosing in a control; false when the row could not be edited.
    bool typed(const QObject* control);
    void show(Link& link);
    // Shows the field in the format the focus calls for, when the control shows it in the
    // other one.
    void reformat(Link& link);
    bool commit(Link& link);
    Link* linkOf(const QObject* control);

    store::Table& table_;
    ports::Dialogs& dialogs_;
    std::vector<Link> links_;
    bool committing_ = false;
};

} // namespace common
