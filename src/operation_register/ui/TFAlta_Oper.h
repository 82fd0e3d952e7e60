// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "operations/EntryView.h"

#include <QDialog>

#include <functional>

class QGroupBox;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace common {
class TableGrid;
}
namespace operations::ui {
class TFNew_Operaciones;
}
namespace store {
class TDModulo;
}

namespace operation_register::ui {

class TFAnularComprobante;

// "VREL - Operaciones": the agent's committed operations not yet declared, in force and
// annulled, with the total withheld, the search by receipt number, and the doors to a new
// operation, its parties, the register of withheld parties, the annulment and the printed list.
class TFAlta_Oper : public QDialog, public operations::RegisterView {
public:
    // Previews the list of undeclared operations (annulled ones or those in force), opened by
    // QSoloOperacionesNull; returns when the preview closes.
    using ReportPreview = std::function<void(QWidget* parent, bool annulled)>;

    TFAlta_Oper(store::TDModulo& dm, operations::ui::TFNew_Operaciones& entry, QDialog& partes,
                QDialog& padron, TFAnularComprobante& anular, QWidget* parent = nullptr);
    ~TFAlta_Oper() override;

    void setReportPreview(ReportPreview preview) { preview_ = std::move(preview); }

    void FormActivate();
    void TabSheet1Show();
    void TabSheet2Show();
    void BBNewOperacionClick();
    void BitBtn2Click();
    void BitBtn3Click();
    void BitBtn4Click();
    void BitBtn1Click();
    void BitBtn5Click();

    // RegisterView
    void setOperationButtonsEnabled(bool on) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void tabChanged(int index);
    void showTotal();
    void enableAnnulment();
    void reloadGrids();
    QWidget* buildTab(common::TableGrid*& grid, const char* name);
    bool firstTab() const;

    store::TDModulo& dm_;
    operations::ui::TFNew_Operaciones& entry_;
    QDialog& partes_;
    QDialog& padron_;
    TFAnularComprobante& anular_;
    ReportPreview preview_;

    QGroupBox* GroupBox1;
    QTabWidget* PageControl1;
    common::TableGrid* DBGrid1;
    common::TableGrid* DBGrid2;
    QPushButton* BitBtn2;
    QGroupBox* GroupBox3; // the total box
    QLineEdit* DBEdit1;
    QGroupBox* GroupBox4; // the search box
    QLineEdit* Edit1;
    QPushButton* BitBtn5;
    QGroupBox* GroupBox2;
    QPushButton* BBNewOperacion;
    QPushButton* BitBtn3;
    QPushButton* BitBtn4;
    QPushButton* BitBtn1;
    QPushButton* BitBtn7;
};

} // namespace operation_register::ui
