#include "common/ui/FieldLinks.h"

#include "common/ui/ReportedAction.h"
#include "ports/Dialogs.h"
#include "store/Table.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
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
    if (input.size() > maxDigits_) return Invalid;
    for (const QChar c : input)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return Invalid;
    return Acceptable;
}

int maskDigits(const QString& editMask) {
    const QString pattern = editMask.section(QLatin1Char(';'), 0, 0);
    int n = 0;
    for (const QChar c : pattern)
        if (c == QLatin1Char('9') || c == QLatin1Char('0')) ++n;
    return n;
}

void applyMask(QLineEdit& edit, const QString& editMask) {
    const int digits = maskDigits(editMask);
    delete edit.validator();
    edit.setValidator(new DigitsValidator(digits, &edit));
    edit.setMaxLength(digits);
    edit.setProperty("editMask", editMask);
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
    return table_.isOpen() ? table_.field(link.field).displayText() : QString();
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
        if (startEditing()) {
            table_.field(link.field).setText(text);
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
    if (event->type() == QEvent::FocusOut) {
        if (Link* link = linkOf(watched)) {
            // The drop-down's own list takes the focus while it is open; that is not leaving.
            if (!(link->combo && link->combo->view()->isVisible())) commit(*link);
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace common
