// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ui/FieldLinks.h"

#include "common/ui/ReportedAction.h"
#include "common/ui/TypedValue.h"
#include "ports/Dialogs.h"
#include "store/Formats.h"
#include "store/Table.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

namespace common {

QValidator::State UpperCaseValidator::validate(QString& input, int& pos) const {
    const QString upper = input.toUpper();
    if (upper.size() != input.size()) pos += static_cast<int>(upper.size() - input.size());
    input = upper;
    return Acceptable;
}

QValidator::State DigitsValidator::validate(QString& input, int&) const {
    int digits = 0;
    for (const QChar c : input) {
        if (grouped_ && c == QLatin1Char(' ')) continue;
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return Invalid;
        ++digits;
    }
    return digits > maxDigits_ ? Invalid : Acceptable;
}

int maskDigits(const QString& editMask) {
    const QString pattern = editMask.section(QLatin1Char(';'), 0, 0);
    int n = 0;
    for (const QChar c : pattern)
        if (c == QLatin1Char('9') || c == QLatin1Char('0')) ++n;
    return n;
}

namespace {

// A masked edit places its cursor after the last position, blanks included, when its text is
// set or it gets the focus other than by Tab; typing there would go nowhere. Before a key is
// typed, a cursor past what was typed goes back to just after it.
class MaskedTyping : public QObject {
public:
    explicit MaskedTyping(QLineEdit& edit) : QObject(&edit), edit_(edit) {
        edit.installEventFilter(this);
    }
    // The edit's text with nothing typed (literals and blanks) and the blank character.
    void setEmpty(const QString& text, QChar blank) {
        empty_ = text;
        blank_ = blank;
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->text().isEmpty() || !key->text()[0].isPrint() || edit_.hasSelectedText())
            return false;
        const int end = typedEnd();
        if (edit_.cursorPosition() > end) edit_.setCursorPosition(end);
        return false;
    }

private:
    int typedEnd() const {
        const QString shown = edit_.displayText();
        int end = -1;
        for (int i = 0; i < shown.size() && i < empty_.size(); ++i)
            if (shown[i] != empty_[i]) end = i;
        if (end >= 0) {
            // The next position to type is past the literals that follow ("/" of a date).
            int next = end + 1;
            while (next < empty_.size() && empty_[next] != blank_)
                ++next;
            return next;
        }
        // Nothing typed: the first position to type.
        const int first = static_cast<int>(empty_.indexOf(blank_));
        return first < 0 ? 0 : first;
    }

    QLineEdit& edit_;
    QString empty_;
    QChar blank_;
};

} // namespace

void applyMask(QLineEdit& edit, const QString& editMask) {
    delete edit.validator();
    edit.setValidator(nullptr);
    // The edit shows the mask's blank character in every position not typed yet, and its
    // text() leaves the blanks out.
    const QString text = edit.text();
    const auto mask = store::formats::EditMask::parse(editMask);
    edit.setInputMask(mask.qtInputMask());
    edit.setProperty("editMask", editMask);
    MaskedTyping* typing = nullptr;
    for (QObject* child : edit.children())
        if (auto* t = dynamic_cast<MaskedTyping*>(child)) typing = t;
    if (!typing) typing = new MaskedTyping(edit);
    edit.clear();
    typing->setEmpty(edit.displayText(), mask.blank());
    edit.setText(text);
}

FieldLinks::FieldLinks(store::Table& table, ports::Dialogs& dialogs, QObject* parent)
    : QObject(parent), table_(table), dialogs_(dialogs) {}

void FieldLinks::addEdit(QLineEdit& edit, const QString& field) {
    links_.push_back({&edit, &edit, nullptr, field});
    edit.installEventFilter(this);
    connect(&edit, &QLineEdit::textEdited, this, [this, &edit] { typed(&edit); });
}

void FieldLinks::addCombo(QComboBox& combo, const QString& field) {
    links_.push_back({&combo, combo.lineEdit(), &combo, field});
    combo.installEventFilter(this);
    if (combo.lineEdit()) combo.lineEdit()->installEventFilter(this);
    if (combo.lineEdit())
        connect(combo.lineEdit(), &QLineEdit::textEdited, this, [this, &combo] { typed(&combo); });
    // A chosen entry is written at once, as the list closes. The drop-down also reports an
    // entry as chosen when the focus leaves text that matches one; that changes nothing.
    connect(&combo, &QComboBox::activated, this, [this, &combo] {
        Link* link = linkOf(&combo);
        if (!link || (!link->pending && combo.currentText() == fieldText(*link))) return;
        if (typed(&combo)) commit(*link);
    });
}

bool FieldLinks::typed(const QObject* control) {
    Link* link = linkOf(control);
    if (!link) return false;
    // The first keystroke puts the row into edit state; when the engine refuses, the control
    // shows the field again.
    if (!startEditing()) {
        show(*link);
        return false;
    }
    link->pending = true;
    return true;
}

FieldLinks::Link* FieldLinks::linkOf(const QObject* control) {
    for (Link& l : links_)
        if (l.control == control || l.edit == control) return &l;
    return nullptr;
}

QString FieldLinks::fieldText(const Link& link) const {
    if (!table_.isOpen()) return {};
    const store::Field& field = table_.field(link.field);
    // The edit format while the clerk is in the control, the display format otherwise.
    return !link.combo && link.edit->hasFocus() ? editText(field) : field.displayText();
}

QString FieldLinks::captionOf(const Link& link) const {
    for (const QLabel* label : link.control->window()->findChildren<QLabel*>())
        if (label->buddy() == link.control) return common::captionOf(label->text());
    return link.field;
}

void FieldLinks::show(Link& link) {
    link.pending = false;
    const QString text = fieldText(link);
    if (link.combo) {
        link.combo->setEditText(text);
    } else {
        link.edit->setText(text);
    }
}

void FieldLinks::reformat(Link& link) {
    if (!table_.isOpen()) return;
    const store::Field& field = table_.field(link.field);
    const QString display = field.displayText();
    const QString edit = editText(field);
    const QString shown = link.edit->text();
    if (display != edit && (shown == display || shown == edit)) show(link);
}

void FieldLinks::refresh() {
    for (Link& l : links_)
        show(l);
}

void FieldLinks::refresh(const QString& field) {
    for (Link& l : links_)
        if (l.field.compare(field, Qt::CaseInsensitive) == 0) show(l);
}

bool FieldLinks::startEditing() {
    return table_.isEditing() || common::runReported(dialogs_, [this] { table_.edit(); });
}

bool FieldLinks::commit(Link& link) {
    if (!link.pending || committing_) return true;
    committing_ = true;
    link.pending = false;
    const QString text = link.combo ? link.combo->currentText() : link.edit->text();
    bool ok = false;
    common::runReported(dialogs_, [&] {
        if (refuseTypedValue(dialogs_, table_.field(link.field), captionOf(link), text)) return;
        if (startEditing()) {
            store::Field& field = table_.field(link.field);
            field.setText(valueText(field, text));
            ok = true;
        }
    });
    committing_ = false;
    show(link);
    if (!ok) {
        // Back to the refused control once the focus change that led here is over.
        QWidget* control = link.control;
        QTimer::singleShot(0, control, [control] { control->setFocus(); });
    }
    return ok;
}

bool FieldLinks::commit() {
    for (Link& l : links_)
        if (!commit(l)) return false;
    return true;
}

bool FieldLinks::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        // From the display format into the edit format; a text of the clerk's stays.
        if (Link* link = linkOf(watched); link && !link->combo && !link->pending) reformat(*link);
    }
    if (event->type() == QEvent::FocusOut) {
        if (Link* link = linkOf(watched)) {
            if (link->combo && link->combo->view()->isVisible()) {
                // The drop-down's own list takes the focus while it is open; not leaving.
            } else if (link->pending) {
                commit(*link);
            } else if (!link->combo) {
                reformat(*link); // back to the display format
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace common
