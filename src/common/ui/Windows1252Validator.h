// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QValidator>

class QComboBox;
class QLineEdit;

namespace ports {
class Dialogs;
}

namespace common {

// Text that is written to the declaration export file must fit Windows-1252. A character
// outside it is dropped as it is typed or pasted, everything else typed stays, and the user is
// told which character was refused (once the edit has taken the rest). Upper-cases first when
// asked to, since a few upper cases fall outside the code page ("µ" gives Greek "Μ").
class Windows1252Validator : public QValidator {
public:
    Windows1252Validator(ports::Dialogs& dialogs, bool upperCase, QObject* parent = nullptr);
    State validate(QString& input, int& pos) const override;
    bool upperCase() const { return upperCase_; }

private:
    ports::Dialogs& dialogs_;
    bool upperCase_;
};

// Puts the validator on an edit or an editable drop-down, keeping its upper case when its
// validator had one.
void keepToWindows1252(QLineEdit& edit, ports::Dialogs& dialogs);
void keepToWindows1252(QComboBox& combo, ports::Dialogs& dialogs);

} // namespace common
