// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ui/TFAcercaDe.h"

#include "app/ui/Banner.h"
#include "app/ui/Picture.h"
#include "common/ui/ScreenParts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace app {

// Stacks, from top to bottom: the banner naming the program, the picture, a banner with the tax
// authority and the version, and a centred Volver button.
TFAcercaDe::TFAcercaDe(QWidget* parent) : QDialog(parent) {
    common::fixedDialog(*this, QStringLiteral("TFAcercaDe"), QStringLiteral("Acerca de"));

    auto* image = new QLabel(this);
    image->setObjectName(QStringLiteral("Image1"));
    image->setAlignment(Qt::AlignCenter);
    // The picture is scaled down to fit within 400 by 280 with its proportions kept. When
    // picture() is null, the label stays empty and the dialog still opens.
    const QImage pic = picture();
    if (!pic.isNull())
        image->setPixmap(QPixmap::fromImage(
            pic.scaled(400, 280, Qt::KeepAspectRatio, Qt::SmoothTransformation)));

    QPushButton* volver =
        common::closingButton(*this, QStringLiteral("BitBtn1"), QStringLiteral("&Volver"),
                              QStringLiteral("Pantalla Anterior"), QDialog::Accepted);
    // As the default button, Volver is the one that Enter presses.
    volver->setDefault(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bannerPanel(QStringLiteral("Panel1"),
                                  {"Agente de Recaudación e Información", "Registro del Automotor"},
                                  this));
    layout->addWidget(image);
    layout->addWidget(
        bannerPanel(QStringLiteral("Panel2"), {reports::kTaxAuthority, "Versión 2.3"}, this));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(volver);
    buttons->addStretch();
    layout->addLayout(buttons);
    // A fixed size constraint makes the dialog take exactly its layout's size, so it cannot be
    // resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

} // namespace app
