// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

#include <cstdint>
#include <map>

class QLabel;
class QLineEdit;
class QTableWidget;

namespace store {
class TDModulo;
}

namespace search {
struct OperationDetail;
}

namespace search::ui {

// "Consulta de Operación": one committed operation shown whole and read-only, its fields laid
// out as the entry screen lays them, its parties with their shares, its state and the
// declaration it belongs to.
class TFVerOperacion : public QDialog {
public:
    explicit TFVerOperacion(store::TDModulo& dm, QWidget* parent = nullptr);

    // Reads the operation and shows it modally; a failure to read it is told and nothing
    // opens.
    void showOperation(std::int64_t id);
    // Fills the screen with an operation already read.
    void fill(const OperationDetail& detail);

private:
    QLineEdit* shown(QWidget* parent, const char* objectName);

    store::TDModulo& dm_;
    // The read-only fields by the column they show.
    std::map<QString, QLineEdit*> columns_;
    QLineEdit* act_;
    QLineEdit* vehicleType_;
    QLineEdit* brandModel_;
    QLabel* state_;
    QLabel* declaration_;
    QTableWidget* parties_;
};

} // namespace search::ui
