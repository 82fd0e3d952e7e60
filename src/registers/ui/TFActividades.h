// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QStringList>

#include <vector>

class QPushButton;
class QScrollBar;
class QWidget;

namespace store {
class TDModulo;
}

namespace registers::ui {

// The read-only list of the taxed acts: a panel per row, three rows at a time, scrolled
// through the whole table.
class TFActividades : public QDialog {
    Q_OBJECT
public:
    static constexpr int kRowsShown = 3;
    // The columns each panel shows, in order.
    static const QStringList& fields();

    explicit TFActividades(store::TDModulo& dm, QWidget* parent = nullptr);

    // Runs each time the screen is shown, and again after the report preview closes: any
    // filter of the activities is switched off and the rows are read again.
    void FormActivate();
    // "&Generar Informe": the preview of the activities report.
    void BGenerarInformeClick();

    // The first row shown (from 0) and how many rows there are.
    int firstRowShown() const;
    int rowCount() const { return static_cast<int>(rows_.size()); }

protected:
    void showEvent(QShowEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showRows();

    store::TDModulo& dm_;
    QWidget* DBCtrlGrid1;
    std::vector<QWidget*> panels_;
    QScrollBar* scroll_;
    QPushButton* BVolver;
    QPushButton* BGenerarInforme;
    std::vector<QStringList> rows_; // the display texts of each row, by fields()
};

} // namespace registers::ui
