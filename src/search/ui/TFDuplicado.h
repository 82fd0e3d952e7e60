// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "reports/DuplicateReceipt.h"

#include <QDialog>

class QRadioButton;

namespace search::ui {

// "Imprimir Duplicado": which copies of the receipt, and whether to preview them or print
// them at once.
class TFDuplicado : public QDialog {
public:
    enum Outcome { Cancelled = QDialog::Rejected, Print = QDialog::Accepted, Preview };

    explicit TFDuplicado(QWidget* parent = nullptr);

    // Asks for the receipt `number`; the copies chosen are then in copies().
    Outcome ask(const QString& number);
    reports::DuplicateCopies copies() const;

private:
    QRadioButton* both_;
    QRadioButton* contributors_;
    QRadioButton* agent_;
};

} // namespace search::ui
