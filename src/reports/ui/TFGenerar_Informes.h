// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

#include <memory>

class QLineEdit;
class QPushButton;

namespace ports {
class Printer;
}
namespace store {
class TDModulo;
}

namespace reports {

// "Generación de Informes": the two outputs of the current declaration of TDecl_juradas, the
// export run with its printed form and the printed list of its operations.
class TFGenerar_Informes : public QDialog {
    Q_OBJECT
public:
    // `exportScreen` is the export run's screen, shown modally by "&Informe en Disco".
    TFGenerar_Informes(store::TDModulo& dm, QDialog& exportScreen, QWidget* parent = nullptr);
    ~TFGenerar_Informes() override;

    // Where the listing is previewed; the screen's own until replaced.
    void setPrinter(ports::Printer& printer) { printer_ = &printer; }

    void FormActivate();
    void BitBtn4Click(); // "&Informe en Disco"
    void BitBtn1Click(); // "&Detalle Impreso"

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showDeclaration();

    store::TDModulo& dm_;
    QDialog& exportScreen_;
    std::unique_ptr<ports::Printer> ownPrinter_;
    ports::Printer* printer_;
    QLineEdit* DBEAnio;
    QLineEdit* DBEAnticipo;
    QLineEdit* DBETotalSujeto;
    QLineEdit* DBETotalRetenido;
    QPushButton* BitBtn4;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
};

} // namespace reports
