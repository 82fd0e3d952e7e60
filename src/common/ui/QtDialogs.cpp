// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/ui/QtDialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>

#include <stdexcept>

namespace common {

namespace {

// Qt's own button texts are English; the user reads Spanish.
void spanishButtons(QMessageBox& box) {
    // Only these four standard buttons get Spanish texts; "&" marks the accelerator letter.
    const std::pair<QMessageBox::StandardButton, const char*> texts[] = {
        {QMessageBox::Ok, "Aceptar"},
        {QMessageBox::Cancel, "Cancelar"},
        {QMessageBox::Yes, "&Sí"},
        {QMessageBox::No, "&No"}};
    // button() gives null for a button the box does not have, so only the buttons shown are
    // renamed.
    for (const auto& [button, text] : texts)
        if (QAbstractButton* b = box.button(button)) b->setText(QString::fromUtf8(text));
}

int showBox(QMessageBox::Icon icon, const QString& caption, const QString& text,
            QMessageBox::StandardButtons buttons) {
    // Parented to the active window so the box sits over the screen in use; exec() blocks until
    // the box is closed.
    QMessageBox box(icon, caption, messageText(text), buttons, QApplication::activeWindow());
    // A text is never markup, whatever characters it holds.
    box.setTextFormat(Qt::PlainText);
    spanishButtons(box);
    return box.exec();
}

} // namespace

QString messageText(const QString& text) {
    QString out = text;
    // The pair is replaced first so "a\r\nb" becomes "a\nb" with one break, not two; any lone "\r"
    // then becomes "\n".
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    out.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return out;
}

ports::Dialogs::Answer QtDialogs::message(const QString& caption, const QString& text,
                                          Buttons buttons) {
    // Any other Buttons value gives a single Ok button.
    QMessageBox::StandardButtons standard = QMessageBox::Ok;
    if (buttons == Buttons::YesNo) standard = QMessageBox::Yes | QMessageBox::No;
    if (buttons == Buttons::OkCancel) standard = QMessageBox::Ok | QMessageBox::Cancel;
    switch (showBox(QMessageBox::NoIcon, caption, text, standard)) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    case QMessageBox::Cancel:
        return Answer::Cancel;
    // Ok and any result not matched above map to Answer::Ok.
    default:
        return Answer::Ok;
    }
}

void QtDialogs::error(const QString& text) {
    // The error box is captioned with the application's display name and has only an Ok button.
    showBox(QMessageBox::Critical, QApplication::applicationDisplayName(), text, QMessageBox::Ok);
}

void QtDialogs::beep() {
    QApplication::beep();
}

void QtDialogs::notice(ports::Notice which) {
    // Using a notice before setScreens throws instead of doing nothing.
    if (!notices_) throw std::logic_error("notice screen not set");
    notices_->showNotice(which);
}

bool QtDialogs::confirm(ports::Confirmation which) {
    if (!confirmations_) throw std::logic_error("confirmation screen not set");
    return confirmations_->askConfirmation(which);
}

// Only the addresses are kept: both screens must outlive these dialogs or be set again.
void QtDialogs::setScreens(NoticeScreen& notices, ConfirmationScreen& confirmations) {
    notices_ = &notices;
    confirmations_ = &confirmations;
}

} // namespace common
