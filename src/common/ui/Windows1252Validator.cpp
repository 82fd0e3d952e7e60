// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ui/Windows1252Validator.h"

#include "common/ui/FieldLinks.h"
#include "ports/Dialogs.h"
#include "store/Windows1252.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTimer>

namespace common {

Windows1252Validator::Windows1252Validator(ports::Dialogs& dialogs, bool upperCase, QObject* parent)
    : QValidator(parent), dialogs_(dialogs), upperCase_(upperCase) {}

QValidator::State Windows1252Validator::validate(QString& input, int& pos) const {
    if (upperCase_) {
        const QString upper = input.toUpper();
        if (upper.size() != input.size()) pos += static_cast<int>(upper.size() - input.size());
        input = upper;
    }
    if (store::windows1252::canEncode(input)) return Acceptable;

    // Drop each refused character (both halves of a surrogate pair), moving the cursor back
    // by what went before it.
    QString kept;
    kept.reserve(input.size());
    char32_t refused = 0;
    int newPos = pos;
    for (qsizetype i = 0; i < input.size();) {
        const qsizetype width = input[i].isHighSurrogate() && i + 1 < input.size() ? 2 : 1;
        const QString one = input.mid(i, width);
        if (store::windows1252::canEncode(one)) {
            kept += one;
        } else {
            if (!refused) refused = one.toUcs4().value(0);
            if (i < pos) newPos -= static_cast<int>(std::min<qsizetype>(width, pos - i));
        }
        i += width;
    }
    input = kept;
    pos = newPos;
    // The message waits until the edit has taken the text: a modal box inside the edit's own
    // change would run the event loop in the middle of it.
    QTimer::singleShot(0, this, [this, refused] {
        dialogs_.message(QStringLiteral("Atención"), store::windows1252::refusalMessage(refused),
                         ports::Dialogs::Buttons::Ok);
    });
    return Acceptable;
}

namespace {

bool upperCaseOf(const QValidator* validator) {
    if (dynamic_cast<const UpperCaseValidator*>(validator)) return true;
    const auto* kept = dynamic_cast<const Windows1252Validator*>(validator);
    return kept && kept->upperCase();
}

} // namespace

void keepToWindows1252(QLineEdit& edit, ports::Dialogs& dialogs) {
    const QValidator* old = edit.validator();
    edit.setValidator(new Windows1252Validator(dialogs, upperCaseOf(old), &edit));
    if (old && old->parent() == &edit) delete old;
}

void keepToWindows1252(QComboBox& combo, ports::Dialogs& dialogs) {
    if (combo.lineEdit()) keepToWindows1252(*combo.lineEdit(), dialogs);
}

} // namespace common
