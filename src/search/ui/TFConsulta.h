// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTimer;

namespace ports {
class Printer;
}
namespace store {
class TDModulo;
}

namespace search {
class SearchRun;
}

namespace search::ui {

class FoundRowsModel;
class TFDuplicado;
class TFVerOperacion;

// "Consulta de Operaciones": any operation of the agent, pending, declared or annulled, found
// by any mix of its data; the operation shown whole, its receipt reprinted as a duplicate,
// the results written as a spreadsheet file.
class TFConsulta : public QDialog {
public:
    TFConsulta(store::TDModulo& dm, ports::Printer& printer, QWidget* parent = nullptr);
    ~TFConsulta() override;

    void FormActivate();
    void BuscarClick();    // "&Buscar"
    void VerClick();       // "&Ver Operación", Enter or a double click on a row
    void DuplicadoClick(); // "Imprimir &Duplicado"
    void ExportarClick();  // "E&xportar"

    FoundRowsModel& found() { return *model_; }
    // Whether the last search is still counting its operations.
    bool counting() const;
    TFVerOperacion& viewer() { return *viewer_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* criterion(QWidget* parent, const char* objectName, const char* field, int maxLength);
    // The key of the selected operation; 0 (and the user told) when none is.
    std::int64_t selectedOperation();
    void showTotals(double totalWithheld, bool onlyNewest);
    // One slice of the count of the last search, then the rows it found in it.
    void countSlice();
    // The count of the last search, to its end, before what needs every row found.
    void finishCount();
    // The rows the count found since the grid last took them; the totals when it is done.
    void takeCounted(bool ok);
    void showCounting();
    void stopCount();

    store::TDModulo& dm_;
    ports::Printer& printer_;
    // The criterion edits by the caption their messages name.
    std::map<QString, QWidget*> byField_;
    QLineEdit* EComprobante;
    QLineEdit* ERecibo;
    QLineEdit* EPatente;
    QLineEdit* EDocumento;
    QLineEdit* ENombre;
    QLineEdit* EDesde;
    QLineEdit* EHasta;
    QLineEdit* EActividad;
    QLineEdit* EPeriodo;
    QComboBox* CBEstado;
    QPushButton* BBuscar;
    QPushButton* BLimpiar;
    QTableView* DBGrid1;
    QLabel* LTotales;
    QPushButton* BVer;
    QPushButton* BDuplicado;
    QPushButton* BExportar;
    QPushButton* BVolver;
    FoundRowsModel* model_;
    std::unique_ptr<SearchRun> run_; // the search still counting, if any
    QTimer* countTimer_;
    TFVerOperacion* viewer_;
    TFDuplicado* duplicado_;
};

} // namespace search::ui
